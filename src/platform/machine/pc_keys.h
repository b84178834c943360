// The PC's codes for the keys, for every host's keyboard: what the keyboard
// BIOS put into the key buffer for a character (its ASCII code and the scan
// code of the key that makes it) and for the keys without a character (0 and
// a scan code that tells the modifier too).
#pragma once

#include <cstdint>

#include "platform/machine/host.h"

// The scan code of an ASCII character as the PC keyboard makes it
// (Ctrl+letter included), 0 where none.
std::uint8_t ScanCodeOfAscii(std::uint8_t c);
// The keys without a character, in this order.
enum class PcKey { Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
                   F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12 };
inline constexpr int kPcKeyCount = static_cast<int>(PcKey::F12) + 1;
// The scan code of such a key with its modifiers; Alt outranks Ctrl
// outranks Shift, as the BIOS knows one modifier a key.
std::uint8_t PcKeyScanCode(PcKey key, bool shift, bool ctrl, bool alt);
// The event of Alt with a character typed on the keyboard (Alt+1 is 0 and
// 120); false when the PC has no Alt code for it.
bool AltKeyEvent(std::uint8_t c, InputEvent& event);
// A key event with these codes.
InputEvent PcKeyEvent(std::uint8_t ascii, std::uint8_t scan);
