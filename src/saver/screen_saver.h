// The idle watch and the screen saver: two hooks on the pump's vectors. The
// timer hook counts the ticks since the last activity; past
// Settings.SaverTicks it keeps the screen aside and, every 100 ticks, shows
// the logo (picture 1) on a black screen. Any key, and a movement of the
// mouse while mouse support is on, puts the kept screen back and starts the
// count again. Settings.DisplayActive holds the count at zero.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine/pump.h"
#include "platform/text/screen_model.h"

// What the saver keeps of the screen it covers: every visible cell of the
// mode it found (80 x 50 too), the cursor and the colours then current.
struct SavedScreenImage {
  std::array<std::uint8_t, 2 * kColourMemoryCells> cells{};
  int cellCount = 0;
  int cursorColumn = 1;
  int cursorRow = 1;
  std::uint8_t attribute = 7;
};

struct ScreenSaverState {
  // 32 bits: the count goes on while the saver shows and must not wrap
  // within any time a screen is left alone (16 bits would wrap after less
  // than half an hour of saver).
  std::int32_t IdleTicks = 0;
  unsigned LastMouseX = 0;
  unsigned LastMouseY = 0;
  SavedScreenImage SavedScreen;
  InterruptHandler OldKeyboardHandler = nullptr;
  InterruptHandler OldTimerHandler = nullptr;
};

extern ScreenSaverState Saver;

// Keeps the installed keyboard handler and installs KeyboardHook, then the
// same for the timer. Called once by start-up, after Settings.SaverTicks,
// SaverActive and ScreenSaved have their start values.
void InstallHooks();

void KeyboardHook();
void TimerHook();

// The saver's state back to its start values, no hooks kept (for tests).
void ResetScreenSaver();
