#pragma once

// Draws Settings.AnsiFile in the given text mode, waiting `delay`
// milliseconds before every second printed character. An ESC[= in the file
// switches the screen to another mode, but not the size of the snapshots,
// which stays that of `mode`; a tune in the file holds the drawing until it
// has been played, and Esc stops the tune and the drawing with it.
// Esc stops the drawing, "p" pauses until the next key, "s" saves a capture
// of the screen in `mode`. When the picture is done it waits for a key (or a
// mouse button, with mouse support on) and returns to the 80x25 text mode.
// A picture whose rows scrolled off the top can be scrolled back while it
// waits: Up, Down, PgUp, PgDn, Home and End (and the wheel, three rows a
// notch) move over the rows that left the screen, the last 10 000 of them,
// and "s" then saves the view that is shown.
// Art whose description record says so shows bit 7 of its attributes as
// bright backgrounds for the whole display; the record itself is not drawn.
void ShowAnsiFile(unsigned delay, int mode);
