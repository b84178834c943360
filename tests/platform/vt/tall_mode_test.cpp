// The 80 x 50 mode on terminals of every size: whole where it fits, the
// notice where it does not, and the 25-row screen back whole after it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/vt/renderer.h"
#include "vt_replica.h"

namespace {

const TimePoint kAt{std::chrono::seconds(100)};
// Both tests count on this mode having 50 rows: they look for its last row 49 below its first.
constexpr int kTallMode = 259;

// Fills the cells with dots and writes the two strings from column 1, one on row 1 and one on the
// mode's last row, so checking both ends tells whether the picture is whole. The strings must fit
// the row, since nothing here cuts them off.
ScreenModel Picture(int mode, std::string_view top, std::string_view bottom) {
  ScreenModel screen;
  screen.mode = TextModeFor(mode);
  for (int i = 0; i < kColourMemoryCells; ++i) {
    screen.cells[2 * i] = '.';
    screen.cells[2 * i + 1] = 0x17;
  }
  for (std::size_t i = 0; i < top.size(); ++i) screen.CharAt(1 + static_cast<int>(i), 1) = top[i];
  for (std::size_t i = 0; i < bottom.size(); ++i) {
    screen.CharAt(1 + static_cast<int>(i), screen.mode.rows) = bottom[i];
  }
  screen.cursorStart = screen.cursorEnd = 32;
  return screen;
}

// The renderer and the replica have one size and live through several Draws, so a later frame's
// bytes land on what the earlier ones left.
struct Terminal {
  Terminal(int columns, int rows) : renderer(ColourDepth::TrueColour, columns, rows), replica(columns, rows) {}
  void Draw(const ScreenModel& screen) {
    std::string out;
    renderer.Render(Frame{screen, false, 1, 1}, kAt, out);
    ASSERT_TRUE(replica.Apply(out)) << replica.error();
  }
  // Searches row by row, so a text broken across two rows is not found.
  bool Shows(std::string_view text, int rows) const {
    for (int row = 1; row <= rows; ++row) {
      if (replica.RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  Renderer renderer;
  VtReplica replica;
};

const std::string kNotice = "ansiscope needs a terminal of at least 80 x 50";

TEST(TallModeTest, FiftyRowsShowWholeWhereTheyFitAndOtherwiseOnlyTheNotice) {
  struct Case {
    int columns, rows;
    bool fits;
  };
  // One row or one column short is enough to lose the picture, and the 200 columns of the last
  // case do not make up for its 30 rows.
  const Case cases[] = {{80, 50, true}, {100, 60, true}, {80, 49, false}, {80, 25, false}, {79, 50, false},
                        {200, 30, false}};
  const ScreenModel tall = Picture(kTallMode, "TOP-OF-FIFTY", "BOTTOM-OF-FIFTY");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    Terminal t(c.columns, c.rows);
    t.Draw(tall);
    EXPECT_EQ(t.Shows("TOP-OF-FIFTY", c.rows), c.fits);
    EXPECT_EQ(t.Shows("BOTTOM-OF-FIFTY", c.rows), c.fits);
    EXPECT_EQ(t.Shows("....", c.rows), c.fits) << "no part of the picture beside the notice";
    EXPECT_EQ(t.Shows(kNotice, c.rows), !c.fits);
    if (c.fits) {
      // At 100 x 60 top is 6 and left is 10. Rows count from 1 and string offsets from 0, hence
      // the + 1 on top alone.
      const int top = (c.rows - 50) / 2 + 1, left = (c.columns - 80) / 2;
      EXPECT_EQ(t.replica.RowText(top).substr(left, 12), "TOP-OF-FIFTY");
      EXPECT_EQ(t.replica.RowText(top + 49).substr(left, 15), "BOTTOM-OF-FIFTY");
    } else {
      EXPECT_TRUE(t.Shows(std::to_string(c.columns) + " x " + std::to_string(c.rows), c.rows))
          << "the notice tells the terminal's size";
    }
  }
}

// The display ends and the menus come back in 80 x 25: the notice goes
// without the terminal being resized, and the screen shows exactly what a
// terminal that never saw the 50-row mode shows.
TEST(TallModeTest, AfterTheFiftyRowModeTheTwentyFiveRowScreenComesBackWhole) {
  const ScreenModel menu = Picture(3, "MENU-TOP", "MENU-BOTTOM");
  const ScreenModel tall = Picture(kTallMode, "TOP-OF-FIFTY", "BOTTOM-OF-FIFTY");
  for (int rows : {25, 30, 49, 50, 60}) {
    SCOPED_TRACE(testing::Message() << "80 x " << rows);
    Terminal t(80, rows);
    t.Draw(menu);
    t.Draw(tall);
    t.Draw(menu);
    Terminal fresh(80, rows);
    fresh.Draw(menu);
    // Compares the cells alone; the counters stay out of it, since one side drew three frames and
    // the other one.
    EXPECT_TRUE(t.replica == fresh.replica);
    EXPECT_FALSE(t.Shows(kNotice, rows));
    EXPECT_FALSE(t.Shows("FIFTY", rows));
    // In 49 rows the 25-row screen starts at (49 - 25) / 2 + 1 = 13 and ends at 37.
    const int top = (rows - 25) / 2 + 1;
    EXPECT_EQ(t.replica.RowText(top).substr(0, 8), "MENU-TOP");
    EXPECT_EQ(t.replica.RowText(top + 24).substr(0, 11), "MENU-BOTTOM");
  }
}

}  // namespace
