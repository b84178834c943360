/*
 * Instantiates the sequence templates over AnsiReader for AnsiStep; AnsiRun instantiates them over
 * AnsiBytes.
 */
#include "ansi/ansi_sequence.h"

#include "ansi/ansi_sequence_tree.h"

bool ReadSequence(AnsiReader& file, AnsiState& state) { return ansi_sequence_tree::ReadSequenceFrom(file, state); }
