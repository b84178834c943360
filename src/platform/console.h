// The console operations of the PC: text modes, window, cursor, colours,
// writing, line input, keys, delays and the speaker. Every dialog is written
// against these, exactly as on the PC; underneath they change the screen
// model and call the pump.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pump.h"
#include "platform/screen_model.h"

// Thrown to end the program: by ShutDown with its exit code, and by any
// console operation after Ctrl-Break (code 255). main() catches it, after
// the terminal has been put back.
struct ProgramExit {
  int code;
};

// Starts the console on the installed host: 80 x 25 colour, normal
// attribute 7, cursor at the top left.
void StartConsole();

void SetTextMode(int mode);
void SetWindow(int x1, int y1, int x2, int y2);
void ClearScreen();
void ClearToLineEnd();
void GotoCell(int column, int row);
int CursorColumn();
int CursorRow();
void SetForeground(int n);
void SetBackground(int n);
void WriteText(std::string_view text);
inline void WriteChar(std::uint8_t c);
std::string ReadLine();
bool KeyWaiting();
std::uint8_t ReadKeyCode();
inline void DelayMs(unsigned ms);

// The key test of a loop that does work of its own between two tests (the
// display): it never lets the host sleep, since a turn of such a loop that
// changed nothing on the console is still no idle poll. It is tested before
// every item of a file, so it costs a few tests and a count until the host
// tells of input or a tick or a frame can be due (InputMayWait).
inline bool KeyWaitingWithoutPause();
// Whether the key code `code` waits anywhere in the buffer, behind other
// keys too; takes nothing and does not pump.
bool KeyCodeWaiting(std::uint8_t code);
// DelayMs that ends early once a key code `code` waits, leaving it in the
// buffer: true when the whole time passed, false when the key cut it short.
bool DelayMsUnlessKey(unsigned ms, std::uint8_t code);
void SpeakerTone(unsigned hz);
void SpeakerOff();
void HideCursor();
void ShowCursor();
// Shows bit 7 of every attribute as a bright background instead of blink
// (on) or as blink again (off), as the VGA's blink switch did; the cells
// are not changed. A mode set leaves it as it is.
void SetBrightBackgrounds(bool on);
// The colour cell memory: 16384 cells of character then attribute, shown at
// once. Writes through the pointer are presented at the next pump.
std::uint8_t* VideoCells();

// What the screen is now, for code that must stay inside it.
int ScreenColumns();
int ScreenRows();
int CurrentMode();
std::uint8_t CurrentAttribute();

// The screen model itself, for hosts, the saver and tests.
ScreenModel& Screen();

// Ctrl-Break: set by the pump; the next console operation, or a wait of the
// console within 50 ms however long it is, writes "^C" and a line end and
// ends the program with exit code 255.
void RaiseBreak();
void CheckBreak();

// For a poll that found nothing new since the one before it: lets the host
// sleep until the next tick, frame or input, unless a key already waits.
void PollPause();

// The key buffer of the keyboard BIOS.
void PushKey(std::uint8_t ascii, std::uint8_t scan);
void ClearKeyBuffer();

// The interpreter writes one character at a time, so the common case (a
// glyph that does not reach the window's edge) and a delay of 0 cost no call.

namespace console_internal {
extern ScreenModel gScreen;
extern bool gBreakPending;
extern bool gKeyCodeWaits;  // a key code waits in the buffer
void WriteCharSlow(std::uint8_t c);
bool KeyWaitingWithoutPauseSlow();
void DelayMsSlow(unsigned ms);
// BEL, BS, LF and CR act; every other byte is a glyph.
inline constexpr std::uint32_t kActingControls = (1u << 7) | (1u << 8) | (1u << 10) | (1u << 13);
}  // namespace console_internal

inline void WriteChar(std::uint8_t c) {
  using namespace console_internal;
  const bool acts = c < 32 && ((kActingControls >> c) & 1u);
  if (acts || gBreakPending || gScreen.cursorColumn >= gScreen.windowRight) {
    WriteCharSlow(c);
    return;
  }
  std::uint8_t* cell = &gScreen.cells[2 * gScreen.Index(gScreen.cursorColumn, gScreen.cursorRow)];
  cell[0] = c;
  cell[1] = gScreen.attribute;
  ++gScreen.cursorColumn;
  ++gScreenGeneration;
  ++gConsoleActivity;
}

inline void DelayMs(unsigned ms) {
  if (ms != 0) console_internal::DelayMsSlow(ms);
}

inline bool KeyWaitingWithoutPause() {
  using namespace console_internal;
  if (!gBreakPending && !gKeyCodeWaits && !pump_internal::gInputMayWait.load(std::memory_order_relaxed) &&
      --pump_internal::gCallsUntilClockLook != 0) {
    return false;
  }
  return KeyWaitingWithoutPauseSlow();
}
