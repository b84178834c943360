// The mouse layer: the driver's functions 0-4 reached through one call with
// four registers, and the pointer read as 1-based text cells. Everything
// else in the program that deals with the mouse goes through these
// operations and the mouse fields of Settings, and only while
// Settings.MouseEnabled is set.
#pragma once

#include <cstdint>

// Pixels per text cell; start-up sets both to 8 (the driver's 640 x 200
// space over an 80 x 25 screen).
extern std::uint16_t MouseCellWidth;
extern std::uint16_t MouseCellHeight;

// The registers that MousePoll hands to the driver; only AX is set before a
// call, BX, CX and DX go in as the last call left them.
struct MouseRegisters {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
extern MouseRegisters MouseRegisterBlock;

// Sets the cell size and forgets the registers and the reading of the last
// poll; called once by start-up.
void StartMouseInterface();

// Runs driver function AX with the registers and stores them back.
void MouseCall(std::uint16_t& ax, std::uint16_t& bx, std::uint16_t& cx, std::uint16_t& dx);

// Resets the driver; true when a driver answers (here: the host can report
// the mouse). The pointer is hidden afterwards.
bool MouseReset();
void MouseShow();
void MouseHide();
// The pointer position in pixels; buttons are not read, so a click waits
// for the poll. Leaves the register block of MousePoll alone, so the timer
// hook may call it at any time.
void MouseReadPixels(unsigned& x, unsigned& y);
// Moves the pointer to pixel x, y.
void MouseSetPosition(unsigned x, unsigned y);
// The pointer in 1-based cells and the three buttons as 1 (down) or 0.
// Note the order: left, middle, right. A button pressed and let go since the
// last poll reads as down, on the cell where it was pressed, for this poll.
void MousePoll(unsigned& column, unsigned& row, std::uint8_t& left, std::uint8_t& middle,
               std::uint8_t& right);
// The wheel: the notches that polls read are kept until a dialog that moves
// with Up and Down takes them, one a step. The wheel is no button: it never
// sets a button flag of the poll.
// -1 for a notch up, +1 for a notch down, 0 when none is kept.
int TakeWheelStep();
bool WheelStepsKept();
// Drops the notches kept, so that a dialog opens on what is done in it.
void ForgetWheelSteps();

// Puts the driver's show counter back, when it ends, where it was when it
// began. A dialog holds one for as long as it is open, so that it leaves
// the pointer as it found it however often it showed and hid it and
// however it ended: a dialog opened from another hands the pointer back
// as it was, and the next dialog, showing the pointer once, shows it.
class PointerAsFound {
 public:
  PointerAsFound();
  ~PointerAsFound();
  PointerAsFound(const PointerAsFound&) = delete;
  PointerAsFound& operator=(const PointerAsFound&) = delete;

 private:
  int found_;
};

// True when the driver is recognised as the one make that carries its
// signature text.
bool MouseSignatureCheck();

// Switches mouse support on or off: sets Settings.MouseEnabled and turns the
// host's mouse reporting on exactly while support is on.
void SetMouseEnabled(bool on);
