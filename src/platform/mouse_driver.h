// The mouse driver of the PC, kept by the platform: a pointer in a pixel
// space of 640 x 200 for the 80 x 25 text screen (8 x 8 pixels a cell), the
// three buttons, and the driver's show counter (the pointer shows while it
// is 0; it starts at -1, hidden). The host feeds it the terminal's mouse
// reports; the mouse layer reaches it through the driver's functions.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kMousePixelWidth = 640;
inline constexpr int kMousePixelHeight = 200;

struct MouseDriverState {
  int pixelX = 0, pixelY = 0;
  bool left = false, right = false, middle = false;
  int showCounter = -1;
  // The bytes at the driver's entry point. A PC driver's code may carry its
  // maker's name; this one carries its own.
  std::string entryCode = DefaultEntryCode();

  static std::string DefaultEntryCode();
};

MouseDriverState& MouseDriver();

// The pointer moved to a screen cell with these buttons down (from the host).
void MouseDriverReport(int column, int row, bool left, bool right, bool middle);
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
//   1 show: the show counter goes up, never above 0
//   2 hide: the show counter goes down
//   3 read: BX = buttons (bit 0 left, 1 right, 2 middle), CX = x, DX = y
//   4 set position: CX = x, DX = y, kept inside the pixel space
// Other functions change nothing.
void MouseDriverCall(std::uint16_t& ax, std::uint16_t& bx, std::uint16_t& cx, std::uint16_t& dx);
