#include "platform/machine/console.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <optional>

#include "platform/machine/host.h"
#include "platform/machine/pump.h"

namespace console_internal {
ScreenModel gScreen;
std::uint8_t* gCells = gScreen.cells.data();
bool gBreakPending = false;
bool gKeyCodeWaits = false;
}  // namespace console_internal

using console_internal::CellAt;
using console_internal::gBreakPending;
using console_internal::gCells;
using console_internal::gScreen;

namespace {

// The keyboard BIOS buffer. The PC's held 15 keys; this one holds enough
// for a pasted line.
constexpr std::size_t kKeyBufferSize = 512;
struct BufferedKey {
  std::uint8_t ascii, scan;
};
std::deque<BufferedKey> gKeys;
bool gScanPending = false;  // ReadKeyCode gave the 0 of an extended key
std::uint8_t gPendingScan = 0;

// Kept beside the buffer for the display's inline key test.
void NoteKeys() { console_internal::gKeyCodeWaits = gScanPending || !gKeys.empty(); }
std::uint64_t gLastPollActivity = ~std::uint64_t{0};
std::uint64_t gSleepsAtLastPoll = ~std::uint64_t{0};
RowLeavingHook gRowLeaving = nullptr;
int gCanvasColumns = 80;  // of the 80-column modes

// Ctrl-Break: "^C", a line end, and the end of the program.
void EndProgramOnBreak() {
  gBreakPending = false;
  WriteText("^C\r\n");
  PresentNow();
  throw ProgramExit{255};
}
std::string gPreviousLine;  // for Ctrl-D and Ctrl-F in ReadLine

// The pacing schedule of DelayMs: a wait that follows the one before it
// closely continues that one's schedule, so that the time spent drawing
// between two waits is not added to the next, and a wait that starts
// behind it is shorter by what it owes, however many periods that is.
// Only a longer gap (the program did something else) starts anew.
TimePoint gLastDelayEnd;
constexpr std::chrono::milliseconds kLongestScheduleSlack{20};

// Waits until `end`, testing the break between steps of the pump. It is
// tested here, in the console's wait, and not in the pump: a relay to a
// child program pumps too and hands the child its own Ctrl-C. A Ctrl-C
// wakes the host's wait as any input does, so a wait of hours (a slow
// tune) ends as promptly as a short one. A wait with a `stopKey` ends
// early, false, once that key code waits. A wait that sleeps reads its
// input when it wakes; one that has nothing left to wait pumps once.
bool WaitTestingBreak(TimePoint end, std::optional<std::uint8_t> stopKey, SleepKind kind) {
  Host& host = CurrentHost();
  bool pumped = false;
  for (;;) {
    CheckBreak();
    if (stopKey && KeyCodeWaiting(*stopKey)) return false;
    if (host.Now() < end) {
      PumpStep(end, kind);
    } else if (pumped) {
      return true;
    } else {
      Pump();
    }
    pumped = true;
  }
}

// DelayMs on its pacing schedule, cut short by `stopKey` if one is given.
bool PacedDelay(unsigned ms, std::optional<std::uint8_t> stopKey, SleepKind kind) {
  CheckBreak();
  ++gConsoleActivity;
  Host& host = CurrentHost();
  const TimePoint now = host.Now();
  const auto period = std::chrono::milliseconds(ms);
  const auto behind = now - gLastDelayEnd;
  const TimePoint start =
      (behind >= Clock::duration::zero() && behind <= kLongestScheduleSlack) ? gLastDelayEnd : now;
  gLastDelayEnd = start + period;
  if (WaitTestingBreak(gLastDelayEnd, stopKey, kind)) return true;
  gLastDelayEnd = host.Now();  // a wait cut short leaves no schedule to keep
  return false;
}

void Changed() {
  ++gScreenGeneration;
  ++gConsoleActivity;
}

void FillCells(int column, int row, int count, std::uint8_t attribute) {
  BlankCells(CellAt(column, row), count, attribute);
}

// Scrolling the whole screen moves no rows. On the first scroll its rows
// are copied into the scroll area, and each further scroll only makes the
// next row there the top one; when the area is used up, the rows move back
// to its start in one move. Whoever else looks at the cells (Screen,
// VideoCells) or changes the size of a row (the mode) settles the rows back
// into the cell memory first; every other operation finds its cells
// through CellAt wherever they are. The area holds many screens, so
// a picture that scrolls hundreds of rows between two looks moves each
// cell about twice, not once a row.
constexpr std::size_t kScrollAreaBytes = 64 * 1024;
static_assert(kScrollAreaBytes >= 2 * static_cast<std::size_t>(kCellMemoryCells), "the widest canvas fits");
std::array<std::uint8_t, kScrollAreaBytes> gScrollArea;

std::size_t ScreenBytes() {
  return 2 * static_cast<std::size_t>(gScreen.mode.columns) * static_cast<std::size_t>(gScreen.mode.rows);
}

void SettleScroll() {
  if (gCells == gScreen.cells.data()) return;
  std::memcpy(gScreen.cells.data(), gCells, ScreenBytes());
  gCells = gScreen.cells.data();
}

bool WindowIsScreen() {
  return gScreen.windowLeft == 1 && gScreen.windowTop == 1 && gScreen.windowRight == gScreen.mode.columns &&
         gScreen.windowBottom == gScreen.mode.rows;
}

// The one place where rows leave the top of the window: on entry the top
// row is still whole at CellAt(windowLeft, windowTop).
void ScrollWindowUp() {
  const int width = gScreen.windowRight - gScreen.windowLeft + 1;
  const std::size_t rowBytes = 2 * static_cast<std::size_t>(width);
  if (gRowLeaving != nullptr && gScreen.windowTop == 1 && width == gScreen.mode.columns) {
    gRowLeaving(CellAt(1, 1), gScreen.mode);
  }
  if (WindowIsScreen()) {
    const std::size_t keptBytes = ScreenBytes() - rowBytes;
    std::uint8_t* second = gCells + rowBytes;
    std::uint8_t* const area = gScrollArea.data();
    if (gCells == gScreen.cells.data()) {
      std::memcpy(area, second, keptBytes);
      gCells = area;
    } else if (second + keptBytes + rowBytes > area + kScrollAreaBytes) {
      std::memmove(area, second, keptBytes);
      gCells = area;
    } else {
      gCells = second;
    }
  } else if (width == gScreen.mode.columns) {
    // A window as wide as the screen is one block of rows: one move.
    std::uint8_t* top = CellAt(1, gScreen.windowTop);
    std::memmove(top, top + rowBytes, rowBytes * static_cast<std::size_t>(gScreen.windowBottom - gScreen.windowTop));
  } else {
    for (int row = gScreen.windowTop; row < gScreen.windowBottom; ++row) {
      std::memmove(CellAt(gScreen.windowLeft, row), CellAt(gScreen.windowLeft, row + 1), rowBytes);
    }
  }
  FillCells(gScreen.windowLeft, gScreen.windowBottom, width, gScreen.attribute);
}

void LineFeed() {
  if (gScreen.cursorRow < gScreen.windowBottom) {
    ++gScreen.cursorRow;
  } else {
    ScrollWindowUp();
  }
}

void PutChar(std::uint8_t c) {
  switch (c) {
    case 7:
      // A console drawing a picture with no host has no bell to ring.
      if (HostInstalled()) CurrentHost().Bell();
      return;
    case 8:
      if (gScreen.cursorColumn > gScreen.windowLeft) --gScreen.cursorColumn;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      gScreen.cursorColumn = gScreen.windowLeft;
      return;
    default:
      break;
  }
  std::uint8_t* cell = CellAt(gScreen.cursorColumn, gScreen.cursorRow);
  cell[0] = c;
  cell[1] = gScreen.attribute;
  if (++gScreen.cursorColumn > gScreen.windowRight) {
    gScreen.cursorColumn = gScreen.windowLeft;
    LineFeed();
  }
}

// Waits for one key; the pump runs, and the host sleeps while nothing comes.
BufferedKey NextKey() {
  Pump();
  while (gKeys.empty()) {
    CheckBreak();
    PumpIdle();
  }
  CheckBreak();
  const BufferedKey key = gKeys.front();
  gKeys.pop_front();
  NoteKeys();
  return key;
}

}  // namespace

ScreenModel& Screen() {
  SettleScroll();
  return gScreen;
}

void SetRowLeavingHook(RowLeavingHook hook) { gRowLeaving = hook; }

void StartConsole() {
  gKeys.clear();
  gScanPending = false;
  NoteKeys();
  gBreakPending = false;
  gPreviousLine.clear();
  gLastPollActivity = ~std::uint64_t{0};
  gSleepsAtLastPoll = ~std::uint64_t{0};
  gRowLeaving = nullptr;
  gCanvasColumns = 80;
  gScreen = ScreenModel{};
  gCells = gScreen.cells.data();
  ResetPump();
  gLastDelayEnd = CurrentHost().Now();
  SetTextMode(3);
}

void RaiseBreak() { gBreakPending = true; }

void CheckBreak() {
  if (gBreakPending) EndProgramOnBreak();
}

void SetTextMode(int mode) {
  CheckBreak();
  SettleScroll();
  gScreen.mode = TextModeFor(mode);
  if (gScreen.mode.columns == 80) gScreen.mode.columns = gCanvasColumns;
  gScreen.normalAttribute &= 0x7F;
  gScreen.attribute = gScreen.normalAttribute;
  // The colour memory, and the whole canvas where it is larger.
  BlankCells(gScreen, 0, std::max(kColourMemoryCells, gScreen.mode.columns * gScreen.mode.rows),
             gScreen.normalAttribute);
  gScreen.windowLeft = gScreen.windowTop = 1;
  gScreen.windowRight = gScreen.mode.columns;
  gScreen.windowBottom = gScreen.mode.rows;
  gScreen.cursorColumn = gScreen.cursorRow = 1;
  gScreen.cursorStart = 6;
  gScreen.cursorEnd = 7;
  Changed();
}

void SetCanvasColumns(int columns) { gCanvasColumns = columns >= 1 && columns <= kMostColumns ? columns : 80; }

void SetWindow(int x1, int y1, int x2, int y2) {
  CheckBreak();
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > gScreen.mode.columns || y2 > gScreen.mode.rows) return;
  gScreen.windowLeft = x1;
  gScreen.windowTop = y1;
  gScreen.windowRight = x2;
  gScreen.windowBottom = y2;
  gScreen.cursorColumn = x1;
  gScreen.cursorRow = y1;
  Changed();
}

void ClearScreen() {
  CheckBreak();
  const int width = gScreen.windowRight - gScreen.windowLeft + 1;
  for (int row = gScreen.windowTop; row <= gScreen.windowBottom; ++row) {
    FillCells(gScreen.windowLeft, row, width, gScreen.attribute);
  }
  gScreen.cursorColumn = gScreen.windowLeft;
  gScreen.cursorRow = gScreen.windowTop;
  Changed();
}

void ClearToLineEnd() {
  CheckBreak();
  FillCells(gScreen.cursorColumn, gScreen.cursorRow, gScreen.windowRight - gScreen.cursorColumn + 1,
            gScreen.attribute);
  Changed();
}


void console_internal::WriteCharSlow(std::uint8_t c) {
  if (gBreakPending) EndProgramOnBreak();
  PutChar(c);
  Changed();
}

void console_internal::Wrap() {
  gScreen.cursorColumn = gScreen.windowLeft;
  LineFeed();
}

void WriteText(std::string_view text) {
  CheckBreak();
  for (char c : text) PutChar(static_cast<std::uint8_t>(c));
  Changed();
}

std::string ReadLine() {
  constexpr std::size_t kLongestLine = 126;
  std::string line;
  auto erase = [&line](std::size_t count) {
    for (; count > 0 && !line.empty(); --count) {
      line.pop_back();
      WriteText("\b \b");
    }
  };
  auto append = [&line](char c) {
    if (line.size() >= kLongestLine) return;
    line.push_back(c);
    WriteChar(static_cast<std::uint8_t>(c));
  };
  for (;;) {
    const std::uint8_t c = ReadKeyCode();
    if (c == 0) {
      ReadKeyCode();  // the scan code of an extended key: no character
      continue;
    }
    switch (c) {
      case 13:
        WriteText("\r\n");
        gPreviousLine = line;
        return line;
      case 8:
      case 19:  // Ctrl-S
        erase(1);
        break;
      case 27:
      case 1:  // Ctrl-A
        erase(line.size());
        break;
      case 4:  // Ctrl-D: one character of the previous line
        if (line.size() < gPreviousLine.size()) append(gPreviousLine[line.size()]);
        break;
      case 6:  // Ctrl-F: the rest of the previous line
        while (line.size() < gPreviousLine.size() && line.size() < kLongestLine) {
          append(gPreviousLine[line.size()]);
        }
        break;
      default:
        if (c >= 32) append(static_cast<char>(c));
        break;
    }
  }
}

void PushKey(std::uint8_t ascii, std::uint8_t scan) {
  if (gKeys.size() < kKeyBufferSize) gKeys.push_back({ascii, scan});
  NoteKeys();
}

void ClearKeyBuffer() {
  gKeys.clear();
  gScanPending = false;
  NoteKeys();
}

bool KeyWaiting() {
  CheckBreak();
  if (gScanPending || !gKeys.empty()) return true;
  // A poll that follows a poll with nothing done in between is a waiting
  // loop: let the host sleep a little instead of spinning. When another
  // poll of the loop (the mouse's) slept since, the loop has had its sleep
  // and its input: one sleep a turn, and the input that came during it is
  // read by the poll that slept, whatever the phase of the ticks.
  if (gConsoleActivity == gLastPollActivity && gPumpSleeps == gSleepsAtLastPoll) {
    PumpIdle();
  } else {
    Pump();
  }
  gLastPollActivity = gConsoleActivity;
  gSleepsAtLastPoll = gPumpSleeps;
  CheckBreak();
  return !gKeys.empty();
}

// Reached when a break or a key waits, when the host has told of input, or
// when the count of the inline test has run out.
bool console_internal::KeyWaitingWithoutPauseSlow() {
  CheckBreak();
  if (gScanPending || !gKeys.empty()) return true;
  pump_internal::BusyPump();
  gLastPollActivity = gConsoleActivity;
  CheckBreak();
  return !gKeys.empty();
}

bool KeyCodeWaiting(std::uint8_t code) {
  if (gScanPending && gPendingScan == code) return true;
  // The codes are judged alike whichever key gives them: the scan code of
  // an extended key too, as it comes after its 0.
  return std::any_of(gKeys.begin(), gKeys.end(), [code](const BufferedKey& key) {
    return key.ascii == code || (key.ascii == 0 && key.scan == code);
  });
}

std::uint8_t PendingScanCode() { return gScanPending ? gPendingScan : 0; }

void PollPause() {
  CheckBreak();
  if (gScanPending || !gKeys.empty()) {
    Pump();
  } else {
    PumpIdle();
  }
  CheckBreak();
}

std::uint8_t ReadKeyCode() {
  CheckBreak();
  if (gScanPending) {
    gScanPending = false;
    NoteKeys();
    return gPendingScan;
  }
  const BufferedKey key = NextKey();
  if (key.ascii == 0) {
    gScanPending = true;
    gPendingScan = key.scan;
    NoteKeys();
  }
  return key.ascii;
}

void console_internal::DelayMsSlow(unsigned ms) { PacedDelay(ms, std::nullopt, SleepKind::Waiting); }

void console_internal::PacingDelayMsSlow(unsigned ms) { PacedDelay(ms, std::nullopt, SleepKind::Pacing); }

bool DelayMsUnlessKey(unsigned ms, std::uint8_t code) {
  if (ms == 0) return !KeyCodeWaiting(code);
  return PacedDelay(ms, code, SleepKind::Waiting);
}

void SpeakerTone(unsigned hz) {
  ++gConsoleActivity;
  if (hz <= 18) return;
  CurrentHost().SpeakerTone(hz);
}

void SpeakerOff() {
  ++gConsoleActivity;
  CurrentHost().SpeakerOff();
}

void HideCursor() {
  gScreen.cursorStart = 32;
  gScreen.cursorEnd = 32;
  Changed();
}

void ShowCursor() {
  gScreen.cursorStart = 6;
  gScreen.cursorEnd = 7;
  Changed();
}

void SetBrightBackgrounds(bool on) {
  if (gScreen.brightBackgrounds == on) return;
  gScreen.brightBackgrounds = on;
  Changed();
}

std::uint8_t* VideoCells() {
  SettleScroll();
  Changed();
  return gScreen.cells.data();
}

int ScreenColumns() { return gScreen.mode.columns; }
int ScreenRows() { return gScreen.mode.rows; }
int CurrentMode() { return gScreen.mode.number; }
