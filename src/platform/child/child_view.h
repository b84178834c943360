// A child's screen as libvterm keeps it, made into the PC's cells so that
// the window draws it with the same fonts: each character as its CP437
// glyph where the code page has one and as the replacement glyph where it
// has not, its colours as the nearest of the sixteen, and the cursor where
// the child left it.
#pragma once

#include "platform/child/child_screen.h"
#include "platform/text/palette.h"
#include "platform/text/screen_model.h"

// Fills `into` (a text mode of the child screen's size: 80 x 25 or 80 x 50)
// with the child's cells; attribute bit 7 is a bright background there.
void ChildScreenCells(const ChildScreen& child, ScreenModel& into);

// The nearest of the sixteen VGA colours to an RGB colour.
int NearestVgaColour(Rgb c);
