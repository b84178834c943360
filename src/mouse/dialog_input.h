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

// The extended key's scan code, Up (72) or Down (80), that a notch of the
// wheel kept by the polls stands for, taking the notch; 0 when none is kept.
// Only dialogs that move with Up and Down take them.
std::uint8_t WheelArrowKey();

// Polls the mouse (while support is on) until a button is down or a key
// waits, or, with `wheelToo`, a notch of the wheel is kept.
void WaitForButtonOrKey(bool wheelToo = false);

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

// The same for a dialog that moves with Up and Down: a notch of the wheel
// comes as the arrow key it stands for, one a pass.
template <typename Acts>
void WaitForDialogInputOrWheel(std::uint8_t& lastKey, Acts acts) {
  for (;;) {
    WaitForButtonOrKey(true);
    if (const std::uint8_t arrow = WheelArrowKey(); arrow != 0) {
      lastKey = arrow;
    } else if (KeyWaiting()) {
      lastKey = ReadKeyCode();
    }
    if (acts(lastKey)) return;
  }
}
