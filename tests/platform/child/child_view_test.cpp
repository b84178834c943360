// A child's screen made into the PC's cells for the window: glyphs in
// CP437 or the replacement glyph, the nearest of the sixteen colours, the
// cursor where the child left it.
#include "platform/child/child_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/text/utf8.h"

namespace {

TEST(ChildView, CellsCarryCp437GlyphsColoursAndTheCursor) {
  ChildScreen child(80, 25);
  child.Feed("plain \x1b[31mred\x1b[0m \x1b[1;34;47mbold blue on grey\x1b[0m\r\n");
  child.Feed("\xC3\xA9\xE2\x96\x88 \xE2\x82\xAC \x1b[7mrev\x1b[0m \x1b[38;2;255;255;85my\x1b[48;5;21mb\x1b[0m");
  child.Feed("\x1b[5;10Hend");
  auto cells = std::make_unique<ScreenModel>();
  ChildScreenCells(child, *cells);
  EXPECT_EQ(cells->mode.columns, 80);
  EXPECT_EQ(cells->mode.rows, 25);
  const auto at = [&](int column, int row) { return std::pair<int, int>{cells->CharAt(column, row), cells->AttrAt(column, row)}; };
  EXPECT_EQ(at(1, 1), std::make_pair(int('p'), 0x07));             // the default colours: grey on black
  EXPECT_EQ(at(7, 1), std::make_pair(int('r'), 0x04));             // ANSI red is the PC's red (4)
  EXPECT_EQ(at(11, 1), std::make_pair(int('b'), 0x79));            // bold blue on grey: light blue on grey
  EXPECT_EQ(at(1, 2), std::make_pair(0x82, 0x07));                 // e acute
  EXPECT_EQ(at(2, 2), std::make_pair(0xDB, 0x07));                 // the full block
  EXPECT_EQ(at(4, 2), std::make_pair(int(kReplacementGlyph), 0x07));  // the euro sign has no glyph
  EXPECT_EQ(at(6, 2), std::make_pair(int('r'), 0x70));             // reverse
  EXPECT_EQ(at(10, 2), std::make_pair(int('y'), 0x0E));            // RGB yellow: the nearest, yellow
  EXPECT_EQ(at(11, 2), std::make_pair(int('b'), 0x1E));            // the yellow pen kept, cube blue background: blue
  EXPECT_EQ(at(10, 5).first, 'e');
  EXPECT_EQ(cells->cursorColumn, 13);
  EXPECT_EQ(cells->cursorRow, 5);
  EXPECT_FALSE(cells->CursorHidden());
  child.Feed("\x1b[?25l");
  ChildScreenCells(child, *cells);
  EXPECT_TRUE(cells->CursorHidden());
}

TEST(ChildView, FiftyRowsUseTheSmallFontsMode) {
  ChildScreen child(80, 50);
  child.Feed("\x1b[50;1Hlast");
  auto cells = std::make_unique<ScreenModel>();
  ChildScreenCells(child, *cells);
  EXPECT_EQ(cells->mode.rows, 50);
  EXPECT_TRUE(cells->mode.font8x8);
  EXPECT_EQ(cells->CharAt(1, 50), 'l');
}

}  // namespace
