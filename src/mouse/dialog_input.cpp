/*
 * Keeps the latest mouse poll in Settings, where the button test and the wait read it.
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

void WaitForButtonOrKey() {
  for (;;) {
    if (Settings.MouseEnabled) PollMouseIntoSettings();
    // A waiting key is left unread for the caller.
    if (DialogButtonDown() || KeyWaiting()) return;
  }
}
