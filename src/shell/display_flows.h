// The two menu items that the shell carries out itself, since they only
// chain the file list to a viewer.
#pragma once

// "Display Ansi": the files of the current directory that match AnsiMask,
// picked one after another and shown by the display loop, until the user
// leaves the list.
void DisplayAnsiFlow();
// "Display Capture": the same with the capture files ("*.cap") and the
// capture viewer.
void DisplayCaptureFlow();
