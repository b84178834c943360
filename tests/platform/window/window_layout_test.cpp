// Where the picture stands in the window: whole-number scales that fit the
// desktop, the 6/5 row stretch, and the mouse driver's pixel under a
// window pixel.
#include "platform/window/window_layout.h"

#include <gtest/gtest.h>

namespace {

// The scale is the smaller of what the width and the height allow, for a picture of 640 by 480
// stretched or 640 by 400 square. Stretched in 1920 x 1080 the width allows 3 and the height 2, so
// 2 it is. A desktop too small for the picture still gets 1.
TEST(WindowLayout, TheScaleIsTheLargestWholeNumberThatFits) {
  struct Row {
    int width, height;
    bool stretch;
    int scale;
  } rows[] = {
      {640, 480, true, 1},   {1279, 960, true, 1},  {1280, 960, true, 2},  {1280, 959, true, 1},
      {1920, 1080, true, 2}, {1920, 1440, true, 3}, {2560, 1440, true, 3}, {3840, 2160, true, 4},
      {1920, 1080, false, 2}, {1920, 1200, false, 3}, {640, 400, false, 1}, {100, 100, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.width << "x" << row.height << (row.stretch ? " stretched" : " square"));
    EXPECT_EQ(FittingScale(row.width, row.height, row.stretch), row.scale);
  }
}

TEST(WindowLayout, StretchedRowsFillFourThirdsAndEveryWindowRowShowsItsOwnPictureRow) {
  for (int scale = 1; scale <= 4; ++scale) {
    for (bool stretch : {true, false}) {
      WindowLayout layout;
      layout.scale = scale;
      layout.stretch = stretch;
      SCOPED_TRACE(testing::Message() << scale << (stretch ? " stretched" : " square"));
      EXPECT_EQ(layout.Width(), 640 * scale);
      EXPECT_EQ(layout.Height(), (stretch ? 480 : 400) * scale);
      // Each picture row takes the window rows from its first to the next
      // one's, and those rows map back to it: none is lost or shown twice.
      for (int y = 0; y < 400; ++y) {
        // For the last row, 399, this asks for row 400, one past the picture, so ScaledRow must
        // answer for that end too.
        const int first = layout.ScaledRow(y), next = layout.ScaledRow(y + 1);
        ASSERT_GE(next - first, scale) << "row " << y;
        // (scale + 4) / 5 is a fifth of the scale rounded up: at scale 2 a stretched row takes 2
        // or 3 window rows, at scale 1 one or two.
        ASSERT_LE(next - first, stretch ? scale + (scale + 4) / 5 : scale) << "row " << y;
        for (int r = first; r < next; ++r) ASSERT_EQ(layout.PictureRow(r), y) << "window row " << r;
      }
    }
  }
}

// What the picture leaves free is halved: 1280 x 960 in 1920 x 1080 stands 320 from the left and
// 60 from the top.
TEST(WindowLayout, ALargerWindowShowsThePictureInItsMiddle) {
  const WindowLayout full = LayoutIn(1920, 1080, true);
  EXPECT_EQ(full.scale, 2);
  EXPECT_EQ(full.left, (1920 - 1280) / 2);
  EXPECT_EQ(full.top, (1080 - 960) / 2);
  const WindowLayout square = LayoutIn(640, 480, false);
  EXPECT_EQ(square.scale, 1);
  EXPECT_EQ(square.left, 0);
  EXPECT_EQ(square.top, 40);
}

TEST(WindowLayout, WindowPixelsGiveTheDriversPixels) {
  struct Row {
    const char* name;
    int scale;
    bool stretch;
    int left, top;
    int windowX, windowY;
    int x, y;
  } rows[] = {
      {"the top-left pixel", 1, false, 0, 0, 0, 0, 0, 0},
      {"the bottom-right pixel", 1, false, 0, 0, 639, 399, 639, 199},
      {"two picture lines a driver line", 1, false, 0, 0, 17, 33, 17, 16},
      {"at 2x", 2, false, 0, 0, 161, 65, 80, 16},
      {"stretched: window row 479 is the last line", 1, true, 0, 0, 0, 479, 0, 199},
      {"stretched at 2x: window row 192 is picture row 80", 2, true, 0, 0, 0, 192, 0, 40},
      {"in the margin left of the picture: its edge", 2, true, 320, 60, 10, 500, 0, 91},
      {"right of and below the picture: the last pixel", 2, true, 320, 60, 1900, 1070, 639, 199},
      {"a margin's offset is taken off", 2, true, 320, 60, 320 + 16, 60 + 24, 8, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WindowLayout layout;
    layout.scale = row.scale;
    layout.stretch = row.stretch;
    layout.left = row.left;
    layout.top = row.top;
    // Starting outside the picture makes an output that was never set fail the checks.
    int x = -1, y = -1;
    DriverPixelAt(layout, row.windowX, row.windowY, x, y);
    EXPECT_EQ(x, row.x);
    EXPECT_EQ(y, row.y);
  }
}

}  // namespace
