#pragma once

// Saves the start of the colour text memory as "file<N>.cap" in the current
// directory (N = Settings.CaptureNumber, raised on success): character then
// attribute per cell, 2000 cells, or 4000 in the 80x50 mode (259).
void TakeSnapshot(int mode);

// Shows Settings.ViewedCaptureFile: the file size alone picks the text mode
// (4000 bytes: mode 3, 8000 bytes: mode 259, otherwise the current one), the
// cells are stored from the start of the memory, and Enter returns to mode 3.
void ShowCapture(int mode);
