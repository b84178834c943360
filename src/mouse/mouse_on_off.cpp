/*
 * Offers on, off and leave as keys or boxes, and ends after the first one chosen; a click
 * elsewhere just starts another pass. The wait stores the key in `gLastKey` and the mouse cell in
 * Settings, and the loop tests both.
 */
#include "mouse/mouse_on_off.h"

#include <cstdint>

#include "mouse/dialog_input.h"
#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"

namespace {

constexpr int kStatusColumn = 31;
constexpr int kStatusRow = 13;
constexpr std::uint8_t kEsc = 27;

std::uint8_t gLastKey = 0;
bool gFinished = false;

bool KnownKey() { return gLastKey == '1' || gLastKey == '2' || gLastKey == kEsc; }

bool ClickedBox(unsigned firstColumn, unsigned lastColumn) {
  return Settings.MouseRow >= 9 && Settings.MouseRow <= 11 && Settings.MouseColumn >= firstColumn &&
         Settings.MouseColumn <= lastColumn;
}

void WaitForChoice() {
  WaitForDialogInput(gLastKey, [](std::uint8_t) { return DialogButtonDown() || KnownKey(); });
}

void WriteStatus(const char* message) {
  GotoCell(kStatusColumn, kStatusRow);
  WriteText(message);
}

void SwitchOn() {
  gFinished = true;
  WriteText("Working...");
  if (!MouseReset()) {
    WriteStatus("No Mouse Detected.");
  } else {
    MouseReset();
    SetMouseEnabled(true);
    WriteStatus(MouseSignatureCheck() ? "Logitech or Compatable Installed" : "Microsoft of Compatable Installed");
  }
  DelayMs(400);
}

void SwitchOff() {
  WriteText("Working...");
  gFinished = true;
  // MouseHide calls the driver whatever Settings.MouseEnabled says, so it still works once support
  // is off.
  SetMouseEnabled(false);
  MouseHide();
  WriteStatus("Mouse Un-Installed.");
  DelayMs(400);
}

}  // namespace

void MouseOnOff() {
  const PointerAsFound pointer;
  ClearScreen();
  DrawScreen(7);
  // Both variables outlive a call. A '2' left from the last time would make the first click count
  // as that key, and a `gFinished` still true would skip the loop.
  gLastKey = 0;
  gFinished = false;
  DelayMs(100);
  if (Settings.MouseEnabled) {
    MouseSetPosition(1, 1);
    MouseShow();
  }

  while (!gFinished) {
    Settings.MouseColumn = 0;
    Settings.MouseRow = 0;
    WaitForChoice();
    if (KnownKey()) {
      Settings.MouseColumn = 0;
      Settings.MouseRow = 0;
    }
    // Colours and position are set before the choice is known because SwitchOn and SwitchOff write
    // "Working..." at the current cell; the status text then starts on the same cell and covers
    // it.
    SetForeground(0);
    SetBackground(3);
    GotoCell(kStatusColumn, kStatusRow);
    if (ClickedBox(21, 31) || gLastKey == '1') SwitchOn();
    if (ClickedBox(37, 47) || gLastKey == '2') SwitchOff();
    if (ClickedBox(53, 63) || gLastKey == kEsc) {
      gFinished = true;
      if (Settings.MouseEnabled) MouseHide();
    }
  }
}
