// The program's pictures: menus, dialogs, frames, clock digits and help
// pages, kept encoded inside the program and drawn straight into the colour
// cell memory.
#pragma once

// Draws picture `number` (1-57) at its own top row. It neither clears the
// screen nor changes the console's current colours, needs no file and never
// waits, so the screen saver may call it from its timer hook. Any other
// number draws nothing.
void DrawScreen(int number);
