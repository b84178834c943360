// The mouse driver of the PC, kept by the platform: a pointer in a pixel
// space of 640 x 200 for the 80 x 25 text screen (8 x 8 pixels a cell), the
// three buttons, and the driver's show counter (the pointer shows while it
// is 0; it starts at -1, hidden). The host feeds it the terminal's mouse
// reports; the mouse layer reaches it through the driver's functions.
#pragma once

struct MouseDriverState {
  int pixelX = 0, pixelY = 0;
  bool left = false, right = false, middle = false;
  int showCounter = -1;
};

MouseDriverState& MouseDriver();

// The pointer moved to a screen cell with these buttons down (from the host).
void MouseDriverReport(int column, int row, bool left, bool right, bool middle);
// The cell that the driver's pixel position lies in, for drawing the pointer.
int MouseDriverColumn();
int MouseDriverRow();
