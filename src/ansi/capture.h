#pragma once

#include <string>

// Saves the start of the colour text memory as "file<N>.cap" in the current
// directory: character then attribute per cell, 2000 cells, or 4000 in the
// 80x50 mode (259). N is the first number from Settings.CaptureNumber on
// whose name nothing has yet, and no file is ever replaced, also when
// another program takes names in the same directory at the same time.
// Settings.CaptureNumber then stands past N; a snapshot that cannot be
// written shows a message and still raises it past the name it tried.
void TakeSnapshot(int mode);

// Puts a capture file on the screen as the viewer shows it: the size picks
// the mode (4000 bytes: 3, 8000 bytes: 259, otherwise the current one) and
// the cells go to the start of the memory. Gives 0, or the errno (or
// kNotRegularFile) of the failure with `failedStep` saying which ("Cannot
// open", "Cannot read").
int LoadCapture(const std::string& path, const char*& failedStep);

// Shows Settings.ViewedCaptureFile: the file size alone picks the text mode
// (4000 bytes: mode 3, 8000 bytes: mode 259, otherwise the current one), the
// cells are stored from the start of the memory, and Enter returns to mode 3.
void ShowCapture(int mode);
