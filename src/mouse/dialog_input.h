// What every dialog waits for: a mouse button, polled only while mouse
// support is on, or a key. The mouse fields of Settings hold the poll.
#pragma once

#include <cstdint>

#include "platform/machine/console.h"

// Polls the mouse into the mouse fields of Settings.
void PollMouseIntoSettings();

// A button is down in the last poll. Flags left over from a poll made while
// support was on say nothing once it is off.
bool DialogButtonDown();

// Polls the mouse (while support is on) until a button is down or a key waits.
void WaitForButtonOrKey();

// A dialog's wait: until a button is down or a key waits, reading a waiting
// key's code into `lastKey`, again and again until `acts(lastKey)` holds.
template <typename Acts>
void WaitForDialogInput(std::uint8_t& lastKey, Acts acts) {
  for (;;) {
    WaitForButtonOrKey();
    if (KeyWaiting()) lastKey = ReadKeyCode();
    if (acts(lastKey)) return;
  }
}
