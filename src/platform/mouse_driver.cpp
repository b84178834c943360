#include "platform/mouse_driver.h"

#include <algorithm>

#include "platform/console.h"

namespace {
MouseDriverState gDriver;

// The driver's pixel space stays 640 x 200 whatever the text mode, so a
// cell is 640 / columns pixels wide and 200 / rows pixels high.
int CellWidth() { return 640 / ScreenColumns(); }
int CellHeight() { return std::max(1, 200 / ScreenRows()); }
}  // namespace

MouseDriverState& MouseDriver() { return gDriver; }

void MouseDriverReport(int column, int row, bool left, bool right, bool middle) {
  column = std::clamp(column, 1, ScreenColumns());
  row = std::clamp(row, 1, ScreenRows());
  const int x = (column - 1) * CellWidth();
  const int y = (row - 1) * CellHeight();
  // A report inside the cell the pointer is already in keeps the exact pixel.
  if (x / CellWidth() != gDriver.pixelX / CellWidth()) gDriver.pixelX = x;
  if (y / CellHeight() != gDriver.pixelY / CellHeight()) gDriver.pixelY = y;
  gDriver.left = left;
  gDriver.right = right;
  gDriver.middle = middle;
}

int MouseDriverColumn() { return std::clamp(gDriver.pixelX / CellWidth() + 1, 1, ScreenColumns()); }
int MouseDriverRow() { return std::clamp(gDriver.pixelY / CellHeight() + 1, 1, ScreenRows()); }
