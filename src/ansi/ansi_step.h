// The ANSI interpreter: one item of the stream (an ordinary character or
// one escape sequence) carried out on the console per call.
#pragma once

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"

// Carries out one item and then the line-end step. True when the stream has
// reached its end after a line end.
bool AnsiStep(AnsiReader& file, AnsiState& state);

// Sets the console colours from ANSI codes: flag 1 bright, 5 blink; codes
// outside 30-37 and 40-47 leave their colour alone.
void ApplyAttribute(int flag, int foreCode, int backCode);
