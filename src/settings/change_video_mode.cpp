#include "settings/change_video_mode.h"

#include <cstdint>
#include <iterator>

#include "mouse/dialog_input.h"
#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"

namespace {

constexpr int kPicture = 6;
constexpr int kCurrentColumn = 35;
constexpr int kNewColumn = 50;
constexpr int kNumberRow = 14;
constexpr int kNumberColour = 15;
constexpr unsigned kPassPauseMs = 150;

// The bracketed labels: "[ESC]" on the first row, "[1]" to "[5]" below it.
constexpr unsigned kZoneFirstColumn = 24;
constexpr unsigned kZoneLastColumn = 28;
constexpr unsigned kExitRow = 7;
constexpr unsigned kFirstItemRow = 8;
constexpr int kItemCount = static_cast<int>(std::size(kVideoModeChoices));

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kEnter = 13;
// No action uses it, so a pass that read nothing acts on nothing.
constexpr std::uint8_t kNoKey = '9';

std::uint8_t gLastKey = kNoKey;

// Any mode above the four plain ones is shown as the fifth item.
int ItemOfMode(int mode) { return (mode >= 0 && mode <= 3) ? mode + 1 : kItemCount; }

bool IsDigitKey() { return gLastKey >= '0' && gLastKey <= '0' + kItemCount; }

// The keys that end the wait by themselves; each acts alone, whatever the
// pointer rests on.
bool IsKnownKey() { return IsDigitKey() || gLastKey == kEsc || gLastKey == kEnter; }

bool PointerInZone() {
  return Settings.MouseColumn >= kZoneFirstColumn && Settings.MouseColumn <= kZoneLastColumn &&
         Settings.MouseRow >= kExitRow && Settings.MouseRow < kFirstItemRow + kItemCount;
}

// Ends on a key the dialog knows, or on a button or a key with the pointer
// on a label: a key it does not know acts through the pointer's place.
void WaitForChoice() {
  WaitForDialogInput(gLastKey, [](std::uint8_t) { return IsKnownKey() || PointerInZone(); });
}

void WriteItemNumber(int column, int item) {
  GotoCell(column, kNumberRow);
  WriteChar(static_cast<std::uint8_t>('0' + item));
}

}  // namespace

void ChangeVideoMode(int& mode) {
  const PointerAsFound pointer;
  const int modeAtEntry = mode;
  ClearScreen();
  DrawScreen(kPicture);
  if (Settings.MouseEnabled) {
    MouseSetPosition(1, 1);
    MouseShow();
  }
  SetForeground(kNumberColour);
  WriteItemNumber(kCurrentColumn, ItemOfMode(mode));

  for (;;) {
    Settings.MouseColumn = 0;
    Settings.MouseRow = 0;
    gLastKey = kNoKey;
    WaitForChoice();
    // Esc and Enter forget the pointer as the digits do, so that Enter
    // keeps the mode last chosen even with the pointer resting on a label.
    if (IsKnownKey()) {
      Settings.MouseColumn = 0;
      Settings.MouseRow = 0;
    }
    for (int item = 1; item <= kItemCount; ++item) {
      const unsigned row = kFirstItemRow + static_cast<unsigned>(item - 1);
      if (Settings.MouseRow == row || gLastKey == '0' + item) {
        mode = kVideoModeChoices[item - 1];
        WriteItemNumber(kNewColumn, item);
      }
    }
    DelayMs(kPassPauseMs);
    if (gLastKey == kEsc || Settings.MouseRow == kExitRow || gLastKey == kEnter) break;
  }

  if (gLastKey == kEsc) mode = modeAtEntry;
  if (Settings.MouseEnabled) MouseHide();
}
