// Blanking the cell memory in block copies: exactly the cells asked for
// become blanks, and a console started again over a used screen is the
// same as one started on a fresh model.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/machine/console.h"
#include "platform/text/screen_model.h"
#include "support/scripted_console.h"

namespace {

constexpr std::uint8_t kMarker = 0xEE;

// The first cell in [0, 16384) whose bytes are not what a plain store per
// cell would leave, or -1.
int FirstWrongCell(const ScreenModel& screen, int first, int count, std::uint8_t attribute) {
  for (int i = 0; i < kColourMemoryCells; ++i) {
    const bool blanked = i >= first && i < first + count;
    const std::uint8_t character = blanked ? ' ' : kMarker;
    const std::uint8_t colour = blanked ? attribute : kMarker;
    if (screen.cells[2 * i] != character || screen.cells[2 * i + 1] != colour) return i;
  }
  return -1;
}

TEST(BlankCells, BlanksExactlyTheCellsAskedFor) {
  struct Case {
    const char* what;
    int first, count;
  };
  const Case cases[] = {
      {"nothing", 10, 0},
      {"one cell", 0, 1},
      {"two cells", 5, 2},
      {"three cells, not a power of two", 7, 3},
      {"a row of 80", 80, 80},
      {"a row of 40 inside a line", 123, 40},
      {"an 80 x 25 screen", 0, 2000},
      {"an 80 x 50 screen", 0, 4000},
      {"the last cell", kColourMemoryCells - 1, 1},
      {"up to the end of the memory", 1000, kColourMemoryCells - 1000},
      {"the whole memory", 0, kColourMemoryCells},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenModel screen;
    screen.cells.fill(kMarker);
    BlankCells(screen, c.first, c.count, 0x1E);
    EXPECT_EQ(FirstWrongCell(screen, c.first, c.count, 0x1E), -1);
  }
}

class ConsoleRestartTest : public ScriptedConsoleTest {};

TEST_F(ConsoleRestartTest, StartingAgainOverAUsedScreenGivesAFreshOne) {
  ScreenModel fresh;
  for (int i = 0; i < kColourMemoryCells; ++i) {
    fresh.cells[2 * i] = ' ';
    fresh.cells[2 * i + 1] = 7;
  }

  // A screen used in every way: another mode, a window, colours, text,
  // scrolling, and bytes written straight into the memory past the screen.
  SetTextMode(259);
  SetWindow(5, 5, 30, 9);
  SetBackground(4);
  SetForeground(14);
  for (int i = 0; i < 20; ++i) WriteText("used cells\r\n");
  ClearToLineEnd();
  VideoCells()[2 * kColourMemoryCells - 1] = 0x4F;
  VideoCells()[2 * 9000] = 'x';
  HideCursor();

  StartConsole();
  const ScreenModel& now = Screen();
  int differing = -1;
  for (int i = 0; i < 2 * kColourMemoryCells && differing < 0; ++i) {
    if (now.cells[i] != fresh.cells[i]) differing = i / 2;
  }
  EXPECT_EQ(differing, -1) << "cell " << differing << " is not a blank in light grey\n" << ScreenDump();
  EXPECT_EQ(now.mode.number, fresh.mode.number);
  EXPECT_EQ(now.mode.columns, fresh.mode.columns);
  EXPECT_EQ(now.mode.rows, fresh.mode.rows);
  EXPECT_EQ(now.windowLeft, fresh.windowLeft);
  EXPECT_EQ(now.windowTop, fresh.windowTop);
  EXPECT_EQ(now.windowRight, fresh.windowRight);
  EXPECT_EQ(now.windowBottom, fresh.windowBottom);
  EXPECT_EQ(now.cursorColumn, fresh.cursorColumn);
  EXPECT_EQ(now.cursorRow, fresh.cursorRow);
  EXPECT_EQ(now.cursorStart, fresh.cursorStart);
  EXPECT_EQ(now.cursorEnd, fresh.cursorEnd);
  EXPECT_EQ(now.attribute, fresh.attribute);
  EXPECT_EQ(now.normalAttribute, fresh.normalAttribute);
}

}  // namespace
