#include "platform/machine/mouse_driver.h"

#include <algorithm>

#include "platform/machine/console.h"
#include "platform/machine/host.h"

namespace {
MouseDriverState gDriver;

// The driver's pixel space stays 640 x 200 whatever the text mode, so a
// cell is 640 / columns pixels wide and 200 / rows pixels high.
int CellWidth() { return kMousePixelWidth / ScreenColumns(); }
int CellHeight() { return std::max(1, kMousePixelHeight / ScreenRows()); }

constexpr std::uint16_t kInstalled = 0xFFFF;
constexpr std::uint16_t kButtonCount = 3;  // terminals report three buttons

std::uint16_t ButtonBits() {
  return static_cast<std::uint16_t>((gDriver.left ? 1 : 0) | (gDriver.right ? 2 : 0) | (gDriver.middle ? 4 : 0));
}

// Function 3's answer. A press let go before this read is read as down; the
// click is where it was pressed, whatever the pointer did since.
void Read(std::uint16_t& bx, std::uint16_t& cx, std::uint16_t& dx) {
  const std::uint16_t held = ButtonBits();
  const auto wheel = static_cast<std::uint8_t>(static_cast<std::int8_t>(gDriver.wheel));
  bx = static_cast<std::uint16_t>(held | gDriver.unreadPresses | wheel << 8);
  const bool letGo = (gDriver.unreadPresses & ~held) != 0;
  cx = static_cast<std::uint16_t>(letGo ? gDriver.pressX : gDriver.pixelX);
  dx = static_cast<std::uint16_t>(letGo ? gDriver.pressY : gDriver.pixelY);
}

// The buttons as the host last saw them; a press is kept until it is read.
void SetButtons(bool left, bool right, bool middle) {
  const std::uint16_t before = ButtonBits();
  gDriver.left = left;
  gDriver.right = right;
  gDriver.middle = middle;
  if (const std::uint16_t pressed = ButtonBits() & ~before; pressed != 0) {
    gDriver.unreadPresses |= pressed;
    gDriver.pressX = gDriver.pixelX;
    gDriver.pressY = gDriver.pixelY;
  }
}
}  // namespace

std::string MouseDriverState::DefaultEntryCode() {
  // A short jump over the name, as drivers of the time began, padding up to
  // offset 16, then the driver's own 14-character name.
  std::string code = "\xEB\x1E";
  code.resize(16, '\x90');
  code += "TERMINAL MOUSE";
  code.resize(48, '\x90');
  return code;
}

MouseDriverState& MouseDriver() { return gDriver; }

void MouseDriverReport(int column, int row, bool left, bool right, bool middle) {
  column = std::clamp(column, 1, ScreenColumns());
  row = std::clamp(row, 1, ScreenRows());
  const int x = (column - 1) * CellWidth();
  const int y = (row - 1) * CellHeight();
  // A report inside the cell the pointer is already in keeps the exact pixel.
  if (x / CellWidth() != gDriver.pixelX / CellWidth()) gDriver.pixelX = x;
  if (y / CellHeight() != gDriver.pixelY / CellHeight()) gDriver.pixelY = y;
  SetButtons(left, right, middle);
}

// A signed byte holds what a read hands over; notches past it are the
// user's spinning, not steps anyone waits for.
void MouseDriverWheel(int notches) {
  gDriver.wheel = std::clamp(gDriver.wheel + notches, -128, 127);
}

void MouseDriverReportPixel(int x, int y, bool left, bool right, bool middle) {
  gDriver.pixelX = std::clamp(x, 0, kMousePixelWidth - 1);
  gDriver.pixelY = std::clamp(y, 0, kMousePixelHeight - 1);
  SetButtons(left, right, middle);
}

int MouseDriverColumn() { return std::clamp(gDriver.pixelX / CellWidth() + 1, 1, ScreenColumns()); }
int MouseDriverRow() { return std::clamp(gDriver.pixelY / CellHeight() + 1, 1, ScreenRows()); }

bool MouseDriverPresent() { return HostInstalled() && CurrentHost().CanReportMouse(); }

void MouseDriverCall(std::uint16_t& ax, std::uint16_t& bx, std::uint16_t& cx, std::uint16_t& dx) {
  if (!MouseDriverPresent()) return;
  switch (ax) {
    case 0:
      // The pointer stays where the terminal last saw it: the user's
      // pointer is a real one that a reset cannot move.
      gDriver.showCounter = -1;
      gDriver.unreadPresses = 0;
      gDriver.wheel = 0;
      ax = kInstalled;
      bx = kButtonCount;
      break;
    case 1:
      gDriver.showCounter = std::min(gDriver.showCounter + 1, 0);
      break;
    case 2:
      --gDriver.showCounter;
      break;
    case 3:
      Read(bx, cx, dx);
      gDriver.unreadPresses = 0;
      gDriver.wheel = 0;
      break;
    case 4:
      gDriver.pixelX = std::min<int>(cx, kMousePixelWidth - 1);
      gDriver.pixelY = std::min<int>(dx, kMousePixelHeight - 1);
      break;
    default:
      break;
  }
}

void MouseDriverPeek(std::uint16_t& bx, std::uint16_t& cx, std::uint16_t& dx) {
  if (MouseDriverPresent()) Read(bx, cx, dx);
}

bool TerminalReportsMouse(std::string_view term) {
  if (term.empty() || term == "dumb" || term.starts_with("linux")) return false;
  const bool decModel = term.size() > 2 && term.starts_with("vt") && term[2] >= '0' && term[2] <= '9';
  return !decModel;
}
