#include "settings/change_delay.h"

#include "mouse/dialog_input.h"
#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"

namespace {

constexpr int kPicture = 12;
constexpr std::uint8_t kTopValue = 20;
// Value v stands at row 24 - v of the scale's column: 20 at row 4, 0 at 24.
constexpr int kScaleColumn = 26;
constexpr int kBottomRow = 24;
constexpr int kTopRow = kBottomRow - kTopValue;
constexpr std::uint8_t kMarker = 16;  // the right-pointing triangle
constexpr std::uint8_t kBlank = 32;

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPgUp = 73;
constexpr std::uint8_t kPgDn = 81;

// The steps wait before they test their bound, so a held button (or a key
// at the end of the scale) keeps its pace.
constexpr unsigned kStepPauseMs = 150;
constexpr unsigned kTopPauseMs = 20;

std::uint8_t gLastKey = 0;
bool gFinished = false;

// Codes are matched without regard to a 0 before them: "H", "P", "I" and
// "Q" act as Up, Down, PgUp and PgDn.
bool KnownKey() {
  return gLastKey == kEnter || gLastKey == kEsc || gLastKey == kUp || gLastKey == kDown || gLastKey == kPgUp ||
         gLastKey == kPgDn;
}

bool ClickedOn(unsigned row, unsigned firstColumn, unsigned lastColumn) {
  return Settings.MouseRow == row && Settings.MouseColumn >= firstColumn && Settings.MouseColumn <= lastColumn;
}

bool ClickedOnScale() {
  return Settings.MouseColumn == kScaleColumn && Settings.MouseRow >= static_cast<unsigned>(kTopRow) &&
         Settings.MouseRow <= static_cast<unsigned>(kBottomRow);
}

void WriteAtRow(int row, std::uint8_t c) {
  GotoCell(kScaleColumn, row);
  WriteChar(c);
}
void RemoveMarker(std::uint8_t value) { WriteAtRow(kBottomRow - value, kBlank); }
void ShowMarker(std::uint8_t value) { WriteAtRow(kBottomRow - value, kMarker); }

// The wheel moves the marker as Up and Down do.
void WaitForAction() {
  WaitForDialogInputOrWheel(gLastKey, [](std::uint8_t) { return DialogButtonDown() || KnownKey(); });
}

}  // namespace

std::uint8_t ChangeDelay(std::uint8_t value) {
  const PointerAsFound pointer;
  const std::uint8_t atEntry = value;
  std::uint8_t result = value;
  gLastKey = 0;
  ForgetWheelSteps();

  ClearScreen();
  DrawScreen(kPicture);
  gFinished = false;
  SetForeground(15);
  ShowMarker(value);
  if (Settings.MouseEnabled) {
    MouseSetPosition(1, 1);
    MouseShow();
  }

  while (!gFinished) {
    Settings.MouseColumn = 0;
    Settings.MouseRow = 0;
    WaitForAction();
    // A key always acts alone, whatever the pointer rests on.
    if (KnownKey()) {
      Settings.MouseColumn = 0;
      Settings.MouseRow = 0;
    }

    if (ClickedOn(11, 63, 65) || gLastKey == kEsc) {
      if (Settings.MouseEnabled) MouseHide();
      return atEntry;
    }
    if (ClickedOn(10, 52, 52) || gLastKey == kUp) {
      DelayMs(kStepPauseMs);
      if (value < kTopValue) {
        RemoveMarker(value);
        ++value;
        ShowMarker(value);
      }
    }
    if (ClickedOn(11, 52, 52) || gLastKey == kDown) {
      DelayMs(kStepPauseMs);
      if (value > 0) {
        RemoveMarker(value);
        --value;
        ShowMarker(value);
      }
    }
    if (ClickedOn(12, 62, 65) || gLastKey == kPgDn) {
      DelayMs(kStepPauseMs);
      RemoveMarker(value);
      value = 0;
      ShowMarker(value);
    }
    if (ClickedOn(12, 52, 55) || gLastKey == kPgUp) {
      DelayMs(kTopPauseMs);
      RemoveMarker(value);
      value = kTopValue;
      ShowMarker(value);
    }
    if (ClickedOn(10, 61, 65) || gLastKey == kEnter) {
      result = value;
      gFinished = true;
    }
    if (ClickedOnScale()) {
      result = static_cast<std::uint8_t>(kBottomRow - static_cast<int>(Settings.MouseRow));
      gFinished = true;
    }

    if (gLastKey != kEnter) gLastKey = 0;
  }
  if (Settings.MouseEnabled) MouseHide();
  return result;
}
