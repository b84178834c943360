// The Play/Stop MOD dialog: Play stops any music, lists the modules that
// match the mask, asks for the device, the rate and the looping and starts
// the picked one in the background; Stop stops the music; Esc leaves.
#pragma once

#include <cstdint>
#include <string>

// The dialog behind "Play/Stop MOD". `modVolume` is the volume the module
// starts at. Choosing "No sound" in the device menu ends the program with
// exit code 1 (music/program_end.h).
void PlayStopMod(std::uint16_t modVolume, std::string modMask);

// Detects the devices and starts `path` through the player; `message` gets
// the text for a result other than 0 ("Not a mod", "Already playing", "Out
// of memory"). A file that cannot be opened or read is shown with the file
// lists' message box instead, and `message` is left as it was.
void StartModule(const std::string& path, int device, int rate, int option, int loop, std::string& message);
