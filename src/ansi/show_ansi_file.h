#pragma once

// Draws Settings.AnsiFile in the given text mode, pacing the characters by
// `delay` milliseconds (the ANSI reader's music and ESC[= may change it).
// Esc stops the drawing, "p" pauses until the next key, "s" saves a capture
// of the screen in `mode`. When the picture is done it waits for a key (or a
// mouse button, with mouse support on) and returns to the 80x25 text mode.
void ShowAnsiFile(unsigned delay, int mode);
