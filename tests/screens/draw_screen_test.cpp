/*
 * Draws pictures over known screen contents and compares the cell memory before and after, to show
 * both what DrawScreen writes and what it must leave alone. The fixture fills the screen with
 * marks, and Cells takes a copy of it that later drawing cannot alter. Some tests depend on the
 * order of drawings: a minute picture is laid over picture 5, and each drawing of picture 1 moves
 * the logo by one row.
 */
#include <algorithm>
#include <vector>

#include "screens/draw_screen.h"
#include "screens/screen_images.h"
#include "support/scripted_console.h"

namespace {

class DrawScreenTest : public ScriptedConsoleTest {
 protected:
  // Every cell of the visible screen set to a mark no picture uses.
  void FillWithMarks() {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        Screen().CharAt(column, row) = 0x01;
        // The top bit is set here, which EncodeCrunched refuses in an attribute, so a crunched
        // picture cannot produce this value.
        Screen().AttrAt(column, row) = 0xC5;
      }
    }
  }
  std::vector<std::uint8_t> Cells() const {
    const auto& c = Screen().cells;
    // 4000 bytes, a character and its attribute for each of the 80 x 25 cells.
    return std::vector<std::uint8_t>(c.begin(), c.begin() + 2 * 80 * 25);
  }
};

TEST_F(DrawScreenTest, LeavesColoursCursorAndUndrawnCellsAlone) {
  for (int picture : {2, 4, 7, 13, 27, 50}) {
    FillWithMarks();
    SetForeground(13);
    SetBackground(4);
    GotoCell(5, 23);
    DrawScreen(picture);
    // Background 4 in the high half and foreground 13 in the low half, as set before drawing.
    EXPECT_EQ(CurrentAttribute(), 0x4D) << "picture " << picture;
    EXPECT_EQ(CursorColumn(), 5);
    EXPECT_EQ(CursorRow(), 23);
    // A dialog picture does not clear: the row under it keeps its marks.
    if (picture == 7) {
      EXPECT_EQ(CharacterAt(80, 25), 0x01);
      EXPECT_EQ(AttributeAt(80, 25), 0xC5);
      EXPECT_EQ(CharacterAt(80, 10), 0x01) << "a short row ran on";
    }
    if (picture == 27) {
      for (int row : {1, 9, 18, 25}) EXPECT_EQ(CharacterAt(40, row), 0x01) << "row " << row;
    }
  }
}

TEST_F(DrawScreenTest, NumbersOutside1To57DrawNothing) {
  FillWithMarks();
  const auto before = Cells();
  for (int number : {0, -1, 58, 255, 100000}) DrawScreen(number);
  EXPECT_EQ(Cells(), before);
}

TEST_F(DrawScreenTest, MinutesOverTheTimerChangeOnlyTheMinuteDigits) {
  ClearScreen();
  DrawScreen(5);
  const auto timer = Cells();
  std::vector<std::vector<std::uint8_t>> units(31);
  for (int m = 1; m <= 30; ++m) {
    // Puts the 88 back, so the comparison with timer does not see the previous minute's digits.
    DrawScreen(5);
    // Minutes 1 to 30 are pictures 15 to 44.
    DrawScreen(14 + m);
    const auto now = Cells();
    bool changedTens = false, changedUnits = false;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // Byte offset of a cell counted from 1: column 19 of row 10 gives 2 * (9 * 80 + 18) =
        // 1476.
        const std::size_t i = 2 * ((row - 1) * 80 + column - 1);
        const bool same = now[i] == timer[i] && now[i + 1] == timer[i + 1];
        const bool tens = row >= 10 && row <= 17 && column >= 19 && column <= 27;
        const bool unit = row >= 10 && row <= 17 && column >= 30 && column <= 38;
        if (!tens && !unit) {
          ASSERT_TRUE(same) << m << " minutes changed column " << column << " row " << row;
        }
        changedTens |= tens && !same;
        changedUnits |= unit && !same;
      }
    }
    // Picture 5 shows 88: every other minute digit differs from an 8.
    EXPECT_TRUE(changedTens) << m;
    // At 8, 18 and 28 minutes the units digit is the 8 already there, so nothing may change.
    EXPECT_EQ(changedUnits, m % 10 != 8) << m;
    for (int row = 10; row <= 17; ++row) {
      // Column 30 is index 29, and 18 bytes are the nine cells of one glyph row.
      const std::size_t from = 2 * ((row - 1) * 80 + 29);
      units[m].insert(units[m].end(), now.begin() + from, now.begin() + from + 18);
    }
  }
  // The digits 0 to 9 all look different, and the two places show the same
  // glyph for the same digit.
  for (int a = 1; a <= 10; ++a) {
    // Minute 10 stands for the digit 0, since there is no minute 0.
    for (int b = a + 1; b <= 10; ++b) EXPECT_NE(units[a], units[b]) << a % 10 << " looks like " << b % 10;
  }
  for (int m : {10, 20, 30}) EXPECT_EQ(units[m], units[10]);
  for (int m = 11; m <= 19; ++m) EXPECT_EQ(units[m], units[m - 10]);
  DrawScreen(14 + 23);
  std::vector<std::uint8_t> tens;
  for (int row = 10; row <= 17; ++row) {
    const std::size_t from = 2 * ((row - 1) * 80 + 18);
    const auto now = Cells();
    tens.insert(tens.end(), now.begin() + from, now.begin() + from + 18);
  }
  // In 23 the tens digit is 2, so it must match the units glyph of minute 2, colours included.
  EXPECT_EQ(tens, units[2]);
}

// In a crunched stream a bare 24 ends the row and a bare 25 starts a blank run, so these arrows
// must come through as run characters.
TEST_F(DrawScreenTest, ArrowCharactersAreDrawnAsGlyphsNotAsCodes) {
  DrawScreen(12);
  EXPECT_EQ(CharacterAt(52, 10), 24);
  EXPECT_EQ(CharacterAt(52, 11), 25);
  EXPECT_EQ(ScreenText(10, 53, 54), "]:");  // the row did not end at the arrow
  EXPECT_EQ(ScreenText(11, 53, 54), "]:");
  DrawScreen(13);
  EXPECT_EQ(CharacterAt(9, 24), 24);
  EXPECT_EQ(CharacterAt(11, 24), 25);
  EXPECT_EQ(CharacterAt(14, 24), 16);
  EXPECT_EQ(CharacterAt(16, 24), 17);
  EXPECT_EQ(ScreenText(24, 19, 22), "HOME");
}

TEST_F(DrawScreenTest, SaverLogoWalksUpAndDownTheScreen) {
  const ScreenImage* logo = FindScreenImage(1);
  int previous = SaverLogoTopRow();
  bool reachedTop = false, reachedBottom = false;
  // From one end to the other is 11 steps, so 40 drawings reach both ends from any starting row.
  for (int drawing = 0; drawing < 40; ++drawing) {
    FillWithMarks();
    DrawScreen(1);
    const int top = SaverLogoTopRow();
    ASSERT_GE(top, 1);
    // The logo has 14 rows, so from row 12 it ends on row 25.
    ASSERT_LE(top, 12);
    if (drawing > 0) {
      EXPECT_EQ(std::abs(top - previous), 1) << "drawing " << drawing;
    }
    reachedTop |= top == 1;
    reachedBottom |= top == 12;
    previous = top;
    const auto cells = Cells();
    const std::size_t from = 2 * 80 * (top - 1);
    EXPECT_TRUE(std::equal(logo->bytes.begin(), logo->bytes.end(), cells.begin() + from));
    if (top > 1) {
      EXPECT_EQ(CharacterAt(1, top - 1), 0x01);
    }
    if (top < 12) {
      // The first row below the logo must keep its mark.
      EXPECT_EQ(CharacterAt(1, top + 14), 0x01);
    }
  }
  EXPECT_TRUE(reachedTop);
  EXPECT_TRUE(reachedBottom);
}

}  // namespace
