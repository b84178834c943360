#include "settings/screen_saver_timer.h"

#include <cmath>
#include <cstdint>

#include "mouse/dialog_input.h"
#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"

namespace {

constexpr int kTimerPicture = 5;
constexpr int kPictureBeforeMinutes = 14;  // minutes m are picture 14 + m
constexpr int kFewestMinutes = 1;
constexpr int kMostMinutes = 30;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kTicksPerSecond = 18.2;
// The pause of a step comes before its bound test, and a held button
// steps once a pause.
constexpr unsigned kStepPauseMs = 200;

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kPlus = '+';
constexpr std::uint8_t kMinus = '-';

// A mouse zone of the picture: one row, a run of columns.
struct Zone {
  unsigned row, firstColumn, lastColumn;
};
constexpr Zone kExitZone{3, 52, 54};   // "ESC"
constexpr Zone kUpZone{3, 24, 24};     // the "+" between its brackets
constexpr Zone kDownZone{4, 24, 24};   // the "-" between its brackets
constexpr Zone kSaveZone{4, 49, 54};   // "RETURN"

bool KnownKey(std::uint8_t key) { return key == kEsc || key == kPlus || key == kMinus || key == kEnter; }

bool Pointed(const Zone& zone) {
  return Settings.MouseRow == zone.row && Settings.MouseColumn >= zone.firstColumn &&
         Settings.MouseColumn <= zone.lastColumn;
}

// Until a button is down or a key the dialog knows is read. The 0 before an
// extended key's scan code is a code like any other, so the scan code is
// matched on its own: an extended key with the code of "+" acts as "+".
void WaitForAction(std::uint8_t& lastKey) {
  WaitForDialogInput(lastKey, [](std::uint8_t key) { return DialogButtonDown() || KnownKey(key); });
}

}  // namespace

int TicksToMinutes(int ticks) {
  // std::round takes halves away from zero.
  return static_cast<int>(std::round(static_cast<double>(ticks) / kSecondsPerMinute / kTicksPerSecond));
}

int MinutesToTicks(int minutes) {
  return static_cast<int>(std::round(static_cast<double>(minutes) * kTicksPerSecond * kSecondsPerMinute));
}

void DrawMinutes(int minutes) {
  // Other numbers would be other pictures: the help pages, the menus.
  if (minutes < kFewestMinutes || minutes > kMostMinutes) return;
  DrawScreen(kPictureBeforeMinutes + minutes);
}

void ScreenSaverTimer(int& ticks) {
  const PointerAsFound pointer;
  ClearScreen();
  DrawScreen(kTimerPicture);
  int minutes = TicksToMinutes(ticks);
  const int minutesAtEntry = minutes;
  bool finished = false;
  std::uint8_t lastKey = 0;
  DrawMinutes(minutes);
  if (Settings.MouseEnabled) {
    MouseSetPosition(1, 1);
    MouseShow();
  }

  while (!finished) {
    Settings.MouseColumn = 0;
    Settings.MouseRow = 0;
    WaitForAction(lastKey);
    // A key acts alone, never together with where the pointer rests.
    if (KnownKey(lastKey)) {
      Settings.MouseColumn = 0;
      Settings.MouseRow = 0;
    }
    if (Pointed(kExitZone) || lastKey == kEsc) {
      minutes = minutesAtEntry;
      finished = true;
    }
    if (Pointed(kUpZone) || lastKey == kPlus) {
      DelayMs(kStepPauseMs);
      if (minutes < kMostMinutes) {
        ++minutes;
        DrawMinutes(minutes);
      }
    }
    if (Pointed(kDownZone) || lastKey == kMinus) {
      DelayMs(kStepPauseMs);
      if (minutes > kFewestMinutes) {
        --minutes;
        DrawMinutes(minutes);
      }
    }
    if (Pointed(kSaveZone) || lastKey == kEnter) finished = true;
    if (lastKey != kEnter) lastKey = 0;
  }

  if (Settings.MouseEnabled) MouseHide();
  // Both ways out store: Esc stores the minutes at entry.
  ticks = MinutesToTicks(minutes);
}
