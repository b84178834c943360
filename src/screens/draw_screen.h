// The program's pictures: menus, dialogs, frames, clock digits and help
// pages, kept encoded inside the program and drawn straight into the colour
// cell memory.
#pragma once

// Draws picture `number` (1-57) at its own top row: row 1, or row 10 for the
// minute numbers 15-44. It neither clears the screen nor changes the
// console's current colours, needs no file and never waits, so the screen
// saver may call it from its timer hook. Cells after the end of a short row
// are left as they were. Any other number draws nothing.
//
// The saver logo (picture 1, 14 full rows) moves one row at each drawing,
// down from row 6 to row 12, up to row 1 and down again, so that it never
// stands in one place for long.
void DrawScreen(int number);

// The top row of the saver logo as last drawn (6 before the first drawing).
int SaverLogoTopRow();

// Puts the saver logo back where it starts, as before its first drawing
// (for tests).
void ResetSaverLogo();
