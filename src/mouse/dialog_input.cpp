/*
 * Polls the mouse into Settings and spins until a button, a key or, if asked for, a kept wheel
 * notch ends the wait; what ended it is left for the caller to read.
 */
#include "mouse/dialog_input.h"

#include "mouse/mouse.h"
#include "state/program_settings.h"

void PollMouseIntoSettings() {
  MousePoll(Settings.MouseColumn, Settings.MouseRow, Settings.MouseLeft, Settings.MouseMiddle, Settings.MouseRight);
}

bool DialogButtonDown() {
  return Settings.MouseEnabled && (Settings.MouseLeft || Settings.MouseMiddle || Settings.MouseRight);
}

std::uint8_t WheelArrowKey() {
  const int step = TakeWheelStep();
  return step < 0 ? 72 : step > 0 ? 80 : 0;
}

void WaitForButtonOrKey(bool wheelToo) {
  for (;;) {
    if (Settings.MouseEnabled) PollMouseIntoSettings();
    if (DialogButtonDown() || KeyWaiting()) return;
    if (wheelToo && Settings.MouseEnabled && WheelStepsKept()) return;
  }
}
