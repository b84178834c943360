// The ANSI interpreter: one item of the stream (an ordinary character or
// one escape sequence) carried out on the console per step.
#pragma once

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"

// Carries out one item and then the line-end step. True when the stream has
// reached its end after a line end.
bool AnsiStep(AnsiReader& file, AnsiState& state);

// Carries out items up to the next point where the display looks at the
// keyboard, with the same effect as AnsiStep called until then; true when
// the stream has reached its end. With pacing that is after every item, as
// a wait comes before every second character. Without it, after a tune
// (which waits) and otherwise after some dozens of items, where a run of
// glyphs up to the end of the cursor's row counts as one item.
bool AnsiRun(AnsiReader& file, AnsiState& state);
