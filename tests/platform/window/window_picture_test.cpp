// The window's picture: cells painted with the VGA fonts exactly as the
// font draws them, only the cells that changed painted again, the blink,
// the cursor's lines, the mouse pointer, and the copy into window pixels.
#include "platform/window/window_picture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Holds one screen, both fonts and the picture painted from them. Tests change the screen in place
// and call Update, which returns the rectangles painted by that call; the pixels are then read
// back from the picture as colour numbers.
class WindowPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A failed load ends SetUp, and GoogleTest then skips the test's body, so no test runs with an
    // empty font.
    ASSERT_TRUE(LoadVgaFont(16, *font16, error)) << error;
    ASSERT_TRUE(LoadVgaFont(8, *font8, error)) << error;
    // Made only after both fonts are loaded, as it is given the fonts themselves.
    picture = std::make_unique<WindowPicture>(*font16, *font8);
    screen->mode = TextModeFor(3);
    BlankCells(*screen, 0, 80 * 25, 0x07);
    screen->cursorStart = 32;  // hidden unless a test shows it
    screen->cursorEnd = 32;
  }
  // The column and row are the mouse pointer's cell, counted from 1, not the cursor's, which is
  // set in the screen.
  std::vector<PictureRect> Update(bool blinkShown = true, bool cursorLit = true, bool pointer = false, int column = 1,
                                  int row = 1) {
    std::vector<PictureRect> changed;
    picture->Update(Frame{*screen, pointer, column, row}, blinkShown, cursorLit, changed);
    return changed;
  }
  // Whether cell (column, row) shows `code` in the two colours, line by line.
  void ExpectCell(int column, int row, std::uint8_t code, int foreground, int background, const CellFont& font,
                  int width = 8) {
    for (int y = 0; y < font.height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Scales x back to one of the font's eight bits. At width 8 each pixel has its own bit; at
        // width 16 two pixels share one, so x 0 and 1 test 0x80 and x 15 tests 0x01.
        const bool set = font.Row(code, y) & (0x80 >> (x * 8 / width));
        ASSERT_EQ(picture->IndexAt((column - 1) * width + x, (row - 1) * font.height + y), set ? foreground : background)
            << "cell " << column << "," << row << " pixel " << x << "," << y;
      }
    }
  }
  // The fonts are declared before the picture and so are destroyed after it.
  std::unique_ptr<CellFont> font16 = std::make_unique<CellFont>();
  std::unique_ptr<CellFont> font8 = std::make_unique<CellFont>();
  std::unique_ptr<ScreenModel> screen = std::make_unique<ScreenModel>();
  std::unique_ptr<WindowPicture> picture;
};

// The first frame comes as one rectangle for each text row, from the top down, and not as one for
// the whole picture. With nothing changed, the list must stay empty.
TEST_F(WindowPictureTest, TheFirstFramePaintsEveryRowAndAnUnchangedOneNothing) {
  const std::vector<PictureRect> first = Update();
  ASSERT_EQ(first.size(), 25u);
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(first[row].x, 0);
    EXPECT_EQ(first[row].y, row * 16);
    EXPECT_EQ(first[row].width, 640);
    EXPECT_EQ(first[row].height, 16);
  }
  EXPECT_TRUE(Update().empty());
  EXPECT_TRUE(Update().empty());
}

TEST_F(WindowPictureTest, AChangedCellIsPaintedAloneWithItsGlyph) {
  // Takes the first frame's full painting out of the way, so that the next call reports only the
  // changes.
  Update();
  screen->CharAt(10, 3) = 'A';
  screen->AttrAt(10, 3) = 0x1E;  // yellow on blue
  screen->CharAt(11, 3) = 0xDB;  // a full block beside it
  screen->AttrAt(11, 3) = 0x1E;
  screen->CharAt(70, 20) = 0xB1;
  screen->AttrAt(70, 20) = 0x4A;
  const std::vector<PictureRect> changed = Update();
  // Three cells changed, but the two neighbours on row 3 are joined, which leaves two rectangles.
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].x, 9 * 8);
  EXPECT_EQ(changed[0].y, 2 * 16);
  EXPECT_EQ(changed[0].width, 16);  // the two cells side by side in one
  EXPECT_EQ(changed[0].height, 16);
  EXPECT_EQ(changed[1].x, 69 * 8);
  EXPECT_EQ(changed[1].y, 19 * 16);
  EXPECT_EQ(changed[1].width, 8);
  ExpectCell(10, 3, 'A', 0xE, 0x1, *font16);
  ExpectCell(11, 3, 0xDB, 0xE, 0x1, *font16);
  ExpectCell(70, 20, 0xB1, 0xA, 0x4, *font16);
  // The neighbour on the left was not touched and must not have been painted over.
  ExpectCell(9, 3, ' ', 7, 0, *font16);
}

// Attribute 0x9C is the blink bit, background 1 and foreground 0xC. In the dark phase the glyph
// takes the background's colour, so the whole cell is 1, and only this cell is painted at each
// change of phase.
TEST_F(WindowPictureTest, BlinkingCellsHideInTheirDarkPhaseAndNothingElseIsPainted) {
  screen->CharAt(5, 5) = 'B';
  screen->AttrAt(5, 5) = 0x9C;  // blinking light red on blue
  screen->CharAt(6, 5) = 'C';
  screen->AttrAt(6, 5) = 0x1C;  // the same, steady
  Update(true);
  ExpectCell(5, 5, 'B', 0xC, 0x1, *font16);
  const std::vector<PictureRect> dark = Update(false);
  ASSERT_EQ(dark.size(), 1u);
  EXPECT_EQ(dark[0].x, 4 * 8);
  EXPECT_EQ(dark[0].width, 8);
  ExpectCell(5, 5, 'B', 0x1, 0x1, *font16);
  ExpectCell(6, 5, 'C', 0xC, 0x1, *font16);
  EXPECT_EQ(Update(true).size(), 1u);
  ExpectCell(5, 5, 'B', 0xC, 0x1, *font16);
}

TEST_F(WindowPictureTest, BrightBackgroundsShowBitSevenAsABackgroundThatDoesNotBlink) {
  screen->CharAt(5, 5) = 'B';
  screen->AttrAt(5, 5) = 0x9C;
  screen->brightBackgrounds = true;
  Update(true);
  ExpectCell(5, 5, 'B', 0xC, 0x9, *font16);
  // With bit 7 taken as part of background 9, the dark phase changes no cell.
  EXPECT_TRUE(Update(false).empty());
  ExpectCell(5, 5, 'B', 0xC, 0x9, *font16);
}

// The cursor's lines are given for a cell of eight and fitted to the font: 6 to 7 become 13 to 14
// in the 16-line cell and stay as they are in the 8-line one.
TEST_F(WindowPictureTest, TheCursorLitIsTheVgasLinesInTheCellsForeground) {
  struct Row {
    int start, end, mode;
    int top, bottom;
  } rows[] = {
      {6, 7, 3, 13, 14},    // the normal underline, 8x16
      {0, 7, 3, 1, 14},     // a block
      {6, 7, 259, 6, 7},    // the normal underline, 8x8
      {0, 7, 259, 0, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.start << ".." << row.end << " in mode " << row.mode);
    screen->mode = TextModeFor(row.mode);
    // Blank cells have no glyph pixels, so any 0xA in the cell must come from the cursor.
    BlankCells(*screen, 0, 80 * 50, 0x2A);  // light green on green
    screen->cursorStart = row.start;
    screen->cursorEnd = row.end;
    screen->cursorColumn = 3;
    screen->cursorRow = 4;
    picture->Invalidate();
    Update(true, true);
    const int height = screen->mode.font8x8 ? 8 : 16;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool lit = y >= row.top && y <= row.bottom;
        ASSERT_EQ(picture->IndexAt(2 * 8 + x, 3 * height + y), lit ? 0xA : 0x2) << x << "," << y;
      }
    }
    const std::vector<PictureRect> dark = Update(true, false);
    // When the cursor goes dark, its own cell is the one thing to paint.
    ASSERT_EQ(dark.size(), 1u);
    EXPECT_EQ(picture->IndexAt(2 * 8, 3 * height + row.top), 0x2);
  }
  screen->cursorStart = 32;  // hidden
  picture->Invalidate();
  Update(true, true);
  EXPECT_EQ(picture->IndexAt(2 * 8, 3 * 16 + 6), 0x2);
}

// 0x9E without intensity and blink is 0x16, and inverting it with 0x77 gives 0x61: foreground 1 on
// background 6. The blank 0x07 becomes 0x70 in the same way.
TEST_F(WindowPictureTest, ThePointerInvertsItsCellAndMovingItRepaintsTwoCells) {
  screen->CharAt(20, 10) = 'P';
  screen->AttrAt(20, 10) = 0x9E;  // blink, yellow on blue
  Update(true, true, true, 20, 10);
  // Inverted with intensity and blink masked off: yellow on blue becomes
  // blue on brown.
  ExpectCell(20, 10, 'P', 0x1, 0x6, *font16);
  EXPECT_TRUE(Update(false, true, true, 20, 10).empty());  // the pointer's cell does not blink
  const std::vector<PictureRect> moved = Update(true, true, true, 21, 10);
  // The cell left behind and the one entered lie side by side, so they come as one rectangle 16
  // pixels wide.
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].x, 19 * 8);
  EXPECT_EQ(moved[0].width, 16);
  ExpectCell(20, 10, 'P', 0xE, 0x1, *font16);
  ExpectCell(21, 10, ' ', 0x0, 0x7, *font16);
}

// Goes from 40 columns to 50 rows without a call to Invalidate, so the change of mode alone must
// bring a full repaint: 50 rectangles. The letters stand in the last cell of each mode, where a
// wrong cell size would put them elsewhere.
TEST_F(WindowPictureTest, FortyColumnsAreSixteenPixelsACellAndFiftyRowsUseTheSmallFont) {
  screen->mode = TextModeFor(1);
  BlankCells(*screen, 0, 40 * 25, 0x07);
  screen->CharAt(40, 25) = 'W';
  screen->AttrAt(40, 25) = 0x4F;
  const std::vector<PictureRect> first = Update();
  ASSERT_EQ(first.size(), 25u);
  EXPECT_EQ(first[0].width, 640);
  ExpectCell(40, 25, 'W', 0xF, 0x4, *font16, 16);
  screen->mode = TextModeFor(259);
  BlankCells(*screen, 0, 80 * 50, 0x07);
  screen->CharAt(80, 50) = 'Z';
  screen->AttrAt(80, 50) = 0x30;
  ASSERT_EQ(Update().size(), 50u);
  ExpectCell(80, 50, 'Z', 0x0, 0x3, *font8);
}

TEST_F(WindowPictureTest, TheCopyIntoTheWindowRepeatsEachPixelByTheScaleAndTheStretch) {
  for (int i = 0; i < 80 * 25; ++i) {
    screen->cells[2 * i] = static_cast<std::uint8_t>(i * 7);
    // The mask clears bit 7, so that no cell blinks, while the colours still vary from cell to
    // cell.
    screen->cells[2 * i + 1] = static_cast<std::uint8_t>(i * 13 & 0x7F);
  }
  Update();
  std::uint32_t palette[16];
  // The sixteen colours all differ, and their top byte keeps them apart from the 0 of a canvas
  // pixel that was not drawn.
  for (int i = 0; i < 16; ++i) palette[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x111111);
  for (bool stretch : {true, false}) {
    WindowLayout layout;
    layout.scale = 2;
    layout.stretch = stretch;
    layout.left = 5;
    layout.top = 3;
    // The pitch is in pixels. Seven spare columns on the right and two spare rows below catch
    // drawing past the picture's edge.
    const int pitch = layout.left + layout.Width() + 7;
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(pitch) * (layout.top + layout.Height() + 2), 0);
    const PictureRect rect{64, 32, 40, 48};
    // The rectangle is in picture pixels and the result in window pixels. Unstretched, it starts
    // at 5 + 128 = 133 and 3 + 64 = 67 and measures 80 by 96.
    const PictureRect drawn = DrawScaled(*picture, layout, palette, rect, canvas.data(), pitch);
    EXPECT_EQ(drawn.x, 5 + 128);
    EXPECT_EQ(drawn.y, 3 + layout.ScaledRow(32));
    EXPECT_EQ(drawn.width, 80);
    EXPECT_EQ(drawn.height, layout.ScaledRow(80) - layout.ScaledRow(32));
    for (int wy = 0; wy < layout.top + layout.Height() + 2; ++wy) {
      for (int wx = 0; wx < pitch; ++wx) {
        const bool inside = wx >= drawn.x && wx < drawn.x + drawn.width && wy >= drawn.y && wy < drawn.y + drawn.height;
        // Works back from the window pixel to the picture's, and expects 0 outside the drawn
        // rectangle, so both wrong copies and stray writes show.
        const std::uint32_t want =
            inside ? palette[picture->IndexAt((wx - 5) / 2, layout.PictureRow(wy - 3))] : 0u;
        ASSERT_EQ(canvas[static_cast<std::size_t>(wy) * pitch + wx], want) << wx << "," << wy;
      }
    }
  }
}

}  // namespace
