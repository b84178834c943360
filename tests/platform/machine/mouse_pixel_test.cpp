// A host that sees the pointer finer than a cell gives the mouse driver its
// pixel: the driver then answers with that exact pixel and the cell it lies
// in, in every text mode.
#include <gtest/gtest.h>

#include "platform/machine/console.h"
#include "platform/machine/mouse_driver.h"
#include "support/scripted_console.h"

namespace {

class MousePixelTest : public ScriptedConsoleTest {};

void Read(std::uint16_t& bx, std::uint16_t& cx, std::uint16_t& dx) {
  std::uint16_t ax = 3;
  MouseDriverCall(ax, bx, cx, dx);
}

TEST_F(MousePixelTest, TheDriverAnswersWithTheHostsPixelAndItsCell) {
  struct Row {
    int mode, x, y;
    int column, row;
  } rows[] = {
      {3, 0, 0, 1, 1},       {3, 7, 7, 1, 1},       {3, 8, 8, 2, 2},     {3, 333, 127, 42, 16},
      {3, 639, 199, 80, 25}, {259, 333, 127, 42, 32}, {259, 639, 199, 80, 50}, {1, 333, 127, 21, 16},
      {3, 700, 300, 80, 25},  // beyond the space: its last pixel
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << " pixel " << row.x << "," << row.y);
    SetTextMode(row.mode);
    MouseDriverReportPixel(row.x, row.y, false, false, false);
    std::uint16_t bx = 99, cx = 0, dx = 0;
    Read(bx, cx, dx);
    EXPECT_EQ(bx, 0);
    EXPECT_EQ(cx, std::min(row.x, 639));
    EXPECT_EQ(dx, std::min(row.y, 199));
    EXPECT_EQ(MouseDriverColumn(), row.column);
    EXPECT_EQ(MouseDriverRow(), row.row);
  }
}

TEST_F(MousePixelTest, AClickLetGoBeforeTheReadCountsWhereItWasPressed) {
  MouseDriverReportPixel(100, 50, true, false, false);
  MouseDriverReportPixel(300, 150, false, false, false);
  std::uint16_t bx = 0, cx = 0, dx = 0;
  Read(bx, cx, dx);
  EXPECT_EQ(bx, 1);
  EXPECT_EQ(cx, 100);
  EXPECT_EQ(dx, 50);
  Read(bx, cx, dx);
  EXPECT_EQ(bx, 0);
  EXPECT_EQ(cx, 300);
  EXPECT_EQ(dx, 150);
}

}  // namespace
