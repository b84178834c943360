#include "saver/screen_saver.h"

#include <algorithm>
#include <cstring>

#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"

ScreenSaverState Saver;

namespace {

constexpr std::int32_t kLogoInterval = 100;

// The hooks' console calls are not work of the loop they interrupt: a
// polling loop that was idle before a tick stays idle after it, so the
// saver costs no more wake-ups than an idle screen does.
class InterruptContext {
 public:
  InterruptContext() : activity_(gConsoleActivity) {}
  ~InterruptContext() { gConsoleActivity = activity_; }
  InterruptContext(const InterruptContext&) = delete;
  InterruptContext& operator=(const InterruptContext&) = delete;

 private:
  std::uint64_t activity_;
};

bool SaverShowing() { return Saver.IdleTicks > Settings.SaverTicks; }

void SaveScreen() {
  SavedScreenImage& saved = Saver.SavedScreen;
  const ScreenModel& screen = Screen();
  saved.cellCount = std::min(ScreenColumns() * ScreenRows(), kColourMemoryCells);
  std::memcpy(saved.cells.data(), screen.cells.data(), 2 * static_cast<std::size_t>(saved.cellCount));
  saved.cursorColumn = CursorColumn();
  saved.cursorRow = CursorRow();
  saved.attribute = CurrentAttribute();
}

void PutScreenBack() {
  const SavedScreenImage& saved = Saver.SavedScreen;
  std::memcpy(VideoCells(), saved.cells.data(), 2 * static_cast<std::size_t>(saved.cellCount));
  GotoCell(saved.cursorColumn, saved.cursorRow);
  // The saver drew black on black: the program's own colours come back
  // with its screen, so text it writes next is not invisible.
  Screen().attribute = saved.attribute;
}

// Ends the saver: only a screen that was kept is put back.
void EndSaver(bool hidePointer) {
  Settings.SaverActive = 0;
  if (!Settings.ScreenSaved) return;
  if (hidePointer) MouseHide();
  PutScreenBack();
  if (hidePointer) MouseShow();
}

void MouseActivity() {
  unsigned x = 0, y = 0;
  MouseReadPixels(x, y);
  if (x == Saver.LastMouseX && y == Saver.LastMouseY) return;
  if (SaverShowing()) EndSaver(true);
  Settings.ScreenSaved = 0;
  Saver.IdleTicks = 0;
  Saver.LastMouseX = x;
  Saver.LastMouseY = y;
}

void SaverTick() {
  Settings.SaverActive = 1;
  ++Saver.IdleTicks;
  // Kept before the colours are made black, so that they come back.
  if (!Settings.ScreenSaved) {
    SaveScreen();
    Settings.ScreenSaved = 1;
  }
  SetBackground(0);
  SetForeground(0);
  if (Saver.IdleTicks % kLogoInterval == 0) {
    ClearScreen();
    DrawScreen(1);
  }
}

}  // namespace

void KeyboardHook() {
  {
    const InterruptContext context;
    if (SaverShowing()) EndSaver(false);
    Settings.ScreenSaved = 0;
    Saver.IdleTicks = 0;
  }
  // The key is handled as usual: the key that ends the saver reaches the
  // program.
  if (Saver.OldKeyboardHandler) Saver.OldKeyboardHandler();
}

void TimerHook() {
  {
    const InterruptContext context;
    if (Settings.MouseEnabled) MouseActivity();
    if (Settings.DisplayActive) Saver.IdleTicks = 0;
    if (SaverShowing()) {
      SaverTick();
    } else {
      ++Saver.IdleTicks;
    }
  }
  if (Saver.OldTimerHandler) Saver.OldTimerHandler();
}

void InstallHooks() {
  Saver.OldKeyboardHandler = GetKeyboardVector();
  SetKeyboardVector(KeyboardHook);
  Saver.OldTimerHandler = GetTimerVector();
  SetTimerVector(TimerHook);
}

void ResetScreenSaver() {
  Saver = ScreenSaverState{};
  Settings.SaverActive = 0;
  Settings.ScreenSaved = 0;
}
