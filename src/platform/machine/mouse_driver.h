// The mouse driver of the PC, kept by the platform: a pointer in a pixel
// space of 640 x 200 for the 80 x 25 text screen (8 x 8 pixels a cell), the
// three buttons, and the driver's show counter (the pointer shows while it
// is 0; it starts at -1, hidden). The host feeds it the terminal's mouse
// reports; the mouse layer reaches it through the driver's functions.
//
// A press that is let go again before anything reads the buttons still
// counts: the driver reads it as down, where it was pressed, to the next
// read of the buttons (function 3), and then as it really is. A terminal
// often sends a click's press and release together, well inside the time
// between two polls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kMousePixelWidth = 640;
inline constexpr int kMousePixelHeight = 200;

struct MouseDriverState {
  int pixelX = 0, pixelY = 0;
  bool left = false, right = false, middle = false;  // as the terminal last told
  // The buttons pressed since the buttons were last read (bits as in BX), and
  // the pixel of the last of those presses.
  std::uint16_t unreadPresses = 0;
  int pressX = 0, pressY = 0;
  // The wheel's notches since the buttons were last read: below 0 up (away
  // from the user), above 0 down.
  int wheel = 0;
  int showCounter = -1;
  // The bytes at the driver's entry point. A PC driver's code may carry its
  // maker's name; this one carries its own.
  std::string entryCode = DefaultEntryCode();

  static std::string DefaultEntryCode();
};

MouseDriverState& MouseDriver();

// The pointer moved to a screen cell with these buttons down (from the host).
void MouseDriverReport(int column, int row, bool left, bool right, bool middle);
// The same from a host that sees the driver's pixel itself.
void MouseDriverReportPixel(int x, int y, bool left, bool right, bool middle);
// The wheel turned (from the host): notches as in MouseDriverState::wheel.
void MouseDriverWheel(int notches);
// The cell that the driver's pixel position lies in, for drawing the pointer.
int MouseDriverColumn();
int MouseDriverRow();

// A driver answers only on a host that can report the mouse; without one the
// driver's functions leave the registers as they were, as an interrupt
// without a handler does.
bool MouseDriverPresent();

// The driver's interrupt: function AX with arguments and results in BX, CX
// and DX.
//   0 reset: AX = FFFFh when installed, BX = buttons; the pointer is hidden
//     and presses and wheel notches not read yet are forgotten
//   1 show: the show counter goes up, never above 0
//   2 hide: the show counter goes down
//   3 read: BL = buttons (bit 0 left, 1 right, 2 middle), CX = x, DX = y; a
//     button pressed and let go since the last read counts as down, at the
//     pixel where it was pressed. BH = the wheel's notches since the last
//     read, a signed byte (below 0 up), as wheel drivers give them; the
//     wheel is no button
//   4 set position: CX = x, DX = y, kept inside the pixel space
// Other functions change nothing.
void MouseDriverCall(std::uint16_t& ax, std::uint16_t& bx, std::uint16_t& cx, std::uint16_t& dx);

// What function 3 would answer now, leaving the presses not read yet to it:
// for readers that want the position alone, or to know whether anything
// changed, and must not take a click from the poll that waits for it.
// Without a driver the registers stay as they were.
void MouseDriverPeek(std::uint16_t& bx, std::uint16_t& cx, std::uint16_t& dx);

// Whether a terminal that calls itself `term` (the TERM variable) reports
// the mouse. Every terminal emulator in use speaks xterm's mouse protocol;
// the ones that do not are the plain ones: no name, "dumb", the Linux
// console (its mouse goes through gpm, not the terminal) and the DEC
// hardware terminals, "vt" and a model number ("vt100", "vt220-8bit", ...).
// "vte" is the terminal emulator library, and it reports the mouse.
bool TerminalReportsMouse(std::string_view term);
