// The painter's pixels, exactly: each cell's glyph in its foreground
// colour on its background, blink drawn in its visible phase or as a
// bright background, and 40-column cells twice as wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fonts/cell_painter.h"

namespace {

// A font whose glyph for 'X' is a diagonal, for 'L' a left column and a
// bottom line, and all else blank.
CellFont TestFont(int height) {
  CellFont font;
  font.height = height;
  for (int y = 0; y < height; ++y) {
    font.rows['X' * kTallestGlyph + y] = static_cast<std::uint8_t>(0x80 >> (y % 8));
    font.rows['L' * kTallestGlyph + y] = y == height - 1 ? 0xFF : 0x80;
  }
  return font;
}

// The painted pixels as one palette index each.
std::vector<std::vector<int>> Paint(const CellFont& font, const std::vector<std::uint8_t>& cells, bool wide,
                                    BlinkBit bit) {
  const int columns = static_cast<int>(cells.size() / 2);
  const std::size_t stride = PaintedLineBytes(columns, wide) + 3;  // a stride wider than the line
  std::vector<std::uint8_t> out(stride * font.height, 0xEE);
  PaintCellRow(font, cells.data(), columns, wide, bit, out.data(), stride);
  std::vector<std::vector<int>> pixels(font.height);
  for (int y = 0; y < font.height; ++y) {
    for (std::size_t i = 0; i < PaintedLineBytes(columns, wide); ++i) {
      pixels[y].push_back(out[y * stride + i] >> 4);
      pixels[y].push_back(out[y * stride + i] & 0x0F);
    }
    // Nothing is written past the line.
    for (std::size_t i = PaintedLineBytes(columns, wide); i < stride; ++i) EXPECT_EQ(out[y * stride + i], 0xEE);
  }
  return pixels;
}

TEST(CellPainterTest, PaintsEachPixelOfEachCell) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> cells;
    bool wide;
    BlinkBit bit;
    int height;
    // Expected colour at (x, y) from the cell's glyph and colours.
    std::vector<std::pair<int, int>> colours;  // per cell: foreground, background
  };
  const std::vector<Case> cases = {
      {"yellow on blue, then light grey on black", {'X', 0x1E, 'L', 0x07}, false, BlinkBit::Blink, 16, {{14, 1}, {7, 0}}},
      {"blink in its visible phase: the dark background", {'X', 0xC9, 'L', 0xF0}, false, BlinkBit::Blink, 8,
       {{9, 4}, {0, 7}}},
      {"iCE: bit 7 makes the background bright", {'X', 0xC9, 'L', 0xF0}, false, BlinkBit::BrightBackground, 8,
       {{9, 12}, {0, 15}}},
      {"40 columns: each pixel twice", {'X', 0x2F, 'L', 0x61}, true, BlinkBit::Blink, 16, {{15, 2}, {1, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CellFont font = TestFont(c.height);
    const auto pixels = Paint(font, c.cells, c.wide, c.bit);
    const int cellWidth = c.wide ? 16 : 8;
    ASSERT_EQ(static_cast<int>(pixels[0].size()), cellWidth * static_cast<int>(c.colours.size()));
    for (std::size_t cell = 0; cell < c.colours.size(); ++cell) {
      const std::uint8_t code = c.cells[2 * cell];
      for (int y = 0; y < c.height; ++y) {
        std::string want, got;
        for (int x = 0; x < cellWidth; ++x) {
          const int glyphX = c.wide ? x / 2 : x;
          const bool set = font.Row(code, y) & (0x80 >> glyphX);
          want += "0123456789abcdef"[set ? c.colours[cell].first : c.colours[cell].second];
          got += "0123456789abcdef"[pixels[y][cell * cellWidth + x]];
        }
        EXPECT_EQ(got, want) << "cell " << cell << ", line " << y;
      }
    }
  }
}

TEST(CellPainterTest, ALineStartsAtTheLeftPixelInTheHighNibble) {
  // 'L' in white on black: its first line is one white pixel at the left.
  const CellFont font = TestFont(16);
  const std::vector<std::uint8_t> cells = {'L', 0x0F};
  std::vector<std::uint8_t> out(4 * 16);
  PaintCellRow(font, cells.data(), 1, false, BlinkBit::Blink, out.data(), 4);
  EXPECT_EQ(out[0], 0xF0);
  EXPECT_EQ(out[1], 0x00);
  EXPECT_EQ(out[15 * 4 + 0], 0xFF);  // the bottom line is all white
  EXPECT_EQ(out[15 * 4 + 3], 0xFF);
}

}  // namespace
