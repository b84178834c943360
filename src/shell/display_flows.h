// The two menu items that the shell carries out itself, since they only
// chain the file list to a viewer.
#pragma once

#include <string>
#include <string_view>

// "Display Ansi": the files of the current directory that match AnsiMask,
// picked one after another and shown by the display loop, until the user
// leaves the list. The list opens on its first entry.
void DisplayAnsiFlow();
// "Display Capture": the same with the capture files ("*.cap") and the
// capture viewer.
void DisplayCaptureFlow();
// The same flows with the list opened on the entry named `onEntry`, or on
// the first when the list does not hold that name.
void DisplayAnsiFlowOn(std::string_view onEntry);
void DisplayCaptureFlowOn(std::string_view onEntry);

// The start on a file named on the command line, in its directory (made
// current already): the file is shown as its list would show it (an ANSI
// file by the display loop, a capture by the capture viewer), then its list
// opens on it; the menu that follows opens on that list's item.
void StartOnFile(const std::string& name, bool capture);
