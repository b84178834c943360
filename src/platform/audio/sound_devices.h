// The output devices that the device menu offers, on this machine: the PC
// speaker always (through the audio output when there is one), the Sound
// Blaster when a real audio device opened (not SDL's dummy driver), and
// "No sound" always. The printer-port devices do not exist here.
#pragma once

#include <cstdint>

// Looks at the audio output as it is now.
void DetectSoundDevices();
// Whether the last detection found the device of that number usable.
bool SoundDeviceListed(int device);
// The device menu at the cursor: a line "x.    NAME" for each usable device
// in number order (letter "a" for device 0), an empty line and the prompt;
// waits for the lower-case letter of a listed device, echoes it and ends
// the line. "No sound" echoes nothing and gives 255.
void SelectSoundDevice(std::uint16_t& device);
