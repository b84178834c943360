// The escape sequence reader: the shapes the interpreter knows, tested one
// character at a time.
#pragma once

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"

// Carries out the sequence whose ESC has just been read. It takes exactly
// the characters its shape needs; a shape it does not know is dropped with
// the characters taken so far, and what follows is ordinary text. True for
// a music sequence, which may have waited while its tune played.
bool ReadSequence(AnsiReader& file, AnsiState& state);
