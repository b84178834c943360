// Art files drawn into pictures and read back: cell by cell, each cell of
// the picture is the glyph and the colours that the interpreter left on
// the screen, with the fonts and sizes of each mode.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/sauce_bytes.h"
#include "export/render_picture.h"
#include "files/scratch_directory.h"
#include "picture_check.h"
#include "platform/machine/console.h"
#include "platform/machine/host.h"
#include "support/scripted_console.h"

namespace {

// Each test writes a file into the scratch directory, passes its bare name to DrawFile, and checks
// the decoded picture against the screen or against cells worked out by hand. The screen is shared
// and shows only what the latest DrawFile left, so a check against it has to come before the next
// draw.
class RenderPictureTest : public ScriptedConsoleTest {
 protected:
  ScratchDirectory dir;

  // Every cell of the picture against the screen the file left.
  void ExpectPictureIsTheScreen(const DrawnFile& drawn, BlinkBit bit, const std::string& name) {
    // Read live, not stored with `drawn`: after a second DrawFile this would be the other file's
    // screen.
    const ScreenModel& screen = Screen();
    const CellFont& font = screen.mode.font8x8 ? TestFonts().font8 : TestFonts().font16;
    // Cells double in width at 40 columns, so 40 x 16 and 80 x 8 both give the 640 pixels expected
    // below. Canvases of other widths cannot use this helper.
    const int cellWidth = screen.mode.columns == 40 ? 16 : 8;
    // A fatal failure here leaves only this helper; the test that called it goes on.
    ASSERT_EQ(drawn.png.width, 640) << name;
    ASSERT_EQ(drawn.png.height, screen.mode.rows * font.height) << name;
    // Three differing cells are enough to see what is wrong; without the limit one wrong font
    // would report thousands.
    int wrong = 0;
    for (int row = 1; row <= screen.mode.rows && wrong < 3; ++row) {
      for (int column = 1; column <= screen.mode.columns && wrong < 3; ++column) {
        const std::string diff = CheckCell(drawn.png, font, cellWidth, (row - 1) * font.height, column - 1,
                                           screen.CharAt(column, row), screen.AttrAt(column, row), bit);
        if (!diff.empty()) {
          ++wrong;
          ADD_FAILURE() << name << ": cell " << column << "," << row << "\n" << diff;
        }
      }
    }
  }
};

TEST_F(RenderPictureTest, EachCellIsTheGlyphAndColoursOfTheFinalScreen) {
  struct Case {
    const char* name;
    std::string file;
    std::string bytes;
    // The mode asked for. The file may leave another one: forty.ans asks for 3 and ends in 40
    // columns, so the rows and columns expected are stated apart.
    int mode;
    int rows, columns;
    bool greys;
    // Cells stated by hand: column, row, code, attribute.
    std::vector<std::tuple<int, int, std::uint8_t, std::uint8_t>> cells;
  };
  // 80 x 25 cells of two bytes, the character first and then its attribute.
  std::string full(4000, '\0');
  for (int i = 0; i < 2000; ++i) {
    full[2 * i] = static_cast<char>(i % 256);
    // 7 is odd, so any 256 cells in a row go through all 256 attributes as well as all 256
    // characters. Cell 80, the first of row 2, gets character 80 and attribute 560 % 256 = 0x30,
    // as its case states.
    full[2 * i + 1] = static_cast<char>((i * 7) % 256);
  }
  // Twice the cells, for 80 x 50. Characters repeat every 3 cells and attributes every 5, so each
  // of the 15 pairs comes up.
  std::string tall(8000, '\0');
  for (int i = 0; i < 4000; ++i) {
    tall[2 * i] = static_cast<char>(0xB0 + i % 3);
    tall[2 * i + 1] = static_cast<char>(0x1F + i % 5);
  }
  // Attributes are in the PC's colour order, not ANSI's: 1;33;44 is bright (8) plus brown (6) on
  // blue (1), so 0x1E, and 5;31 is the blink bit 0x80 plus red (4), so 0x84. The captures are
  // asked for in modes that do not match their size, to show that the size decides the rows.
  const std::vector<Case> cases = {
      {"colours and blink", "colours.ans", "\033[0;1;33;44mAB\033[0;5;31mC\033[0m\r\nnext line\r\n", 3, 25, 80, false,
       {{1, 1, 'A', 0x1E}, {2, 1, 'B', 0x1E}, {3, 1, 'C', 0x84}, {1, 2, 'n', 0x07}}},
      {"blocks and shades in 80 x 50", "fifty.ans", "\033[0;36;41m\333\262\261\260\334\337\r\n", 259, 50, 80, false,
       {{1, 1, 0xDB, 0x43}, {6, 1, 0xDF, 0x43}}},
      {"40 columns from the file", "forty.ans", "\033[=1h\033[0;1;32mwide\r\n", 3, 25, 40, false,
       {{1, 1, 'w', 0x0A}, {4, 1, 'e', 0x0A}}},
      {"the monochrome 40 x 50 mode", "mono.ans", "\033[=6h\033[0;1;37mgrey\r\n", 3, 50, 40, true,
       {{1, 1, 'g', 0x0F}}},
      {"the last line on the bottom row scrolls the picture up", "bottom.ans", "\033[25;1Hbottom\r\n", 3, 25, 80, false,
       {{1, 24, 'b', 0x07}, {1, 25, ' ', 0x07}}},
      {"a capture of 4000 bytes", "shot.cap", full, 259, 25, 80, false, {{2, 1, 1, 7}, {1, 2, 80, 0x30}}},
      {"a capture of 8000 bytes", "tall.cap", tall, 3, 50, 80, false, {{1, 1, 0xB0, 0x1F}}},
      {"a capture named in capitals", "FILE0.CAP", full, 3, 25, 80, false, {{2, 1, 1, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(c.file, c.bytes);
    PictureRequest request;
    request.input = c.file;
    request.mode = c.mode;
    const DrawnFile drawn = DrawFile(request);
    ASSERT_TRUE(drawn.result.drawn) << drawn.result.reason;
    ASSERT_EQ(Screen().mode.rows, c.rows);
    ASSERT_EQ(Screen().mode.columns, c.columns);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(drawn.png.palette[i], c.greys ? GreyOf(i) : VgaColour(i)) << "palette entry " << i;
    }
    ExpectPictureIsTheScreen(drawn, BlinkBit::Blink, c.name);
    // Font and cell width come from the case, not from the screen, so that this check does not
    // lean on what it tests.
    const CellFont& font = c.rows == 50 ? TestFonts().font8 : TestFonts().font16;
    const int cellWidth = c.columns == 40 ? 16 : 8;
    // The comparison with the screen would also pass for a file interpreted wrongly but drawn
    // faithfully; these cells catch that.
    for (auto [column, row, code, attribute] : c.cells) {
      EXPECT_EQ(CheckCell(drawn.png, font, cellWidth, (row - 1) * font.height, column - 1, code, attribute,
                          BlinkBit::Blink),
                "")
          << "cell " << column << "," << row;
    }
  }
}

TEST_F(RenderPictureTest, BrightBackgroundsWhenTheRecordAsksAndBlinkOtherwise) {
  struct Case {
    const char* name;
    std::string bytes;
    BlinkBit bit;
  };
  // Blink (0x80), green background (2) and blue text (1) make attribute 0xA1, a cell whose look
  // depends on how bit 7 is read.
  const std::string art = "\033[0;5;34;42mX\r\n";
  SauceFields ice;
  // Bit 0 of the flags asks for bright backgrounds in place of blinking.
  ice.flags = 1;
  SauceFields plain;
  SauceFields notArt = ice;
  notArt.dataType = 2;  // a bitmap: its flags are no display flags
  SauceFields broken = ice;
  // Without the right ID these bytes are no record, so the flag in them must count for nothing.
  broken.id = "SAUCY";
  const std::vector<Case> cases = {
      {"no record", art, BlinkBit::Blink},
      {"a record that asks for iCE colours", art + "\032" + SauceBytes(ice), BlinkBit::BrightBackground},
      {"a record without the flag", art + "\032" + SauceBytes(plain), BlinkBit::Blink},
      {"the flag of a record of other data", art + "\032" + SauceBytes(notArt), BlinkBit::Blink},
      {"a record that is not one", art + "\032" + SauceBytes(broken), BlinkBit::Blink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("ice.ans", c.bytes);
    PictureRequest request;
    request.input = "ice.ans";
    const DrawnFile drawn = DrawFile(request);
    ASSERT_TRUE(drawn.result.drawn) << drawn.result.reason;
    EXPECT_EQ(drawn.result.blinkBit, c.bit);
    // The attribute on the screen is the same in every case; only the picture's reading of bit 7
    // differs, as background 2 with blink or 2 + 8 = 10 without.
    EXPECT_EQ(Screen().AttrAt(1, 1), 0xA1);
    ExpectPictureIsTheScreen(drawn, c.bit, c.name);
    // Green (2) as the blink phase shows it, light green (10) as iCE.
    EXPECT_EQ(drawn.png.At(7, 0), c.bit == BlinkBit::Blink ? 2 : 10);
  }
}

TEST_F(RenderPictureTest, TheRecordIsNeverDrawnAndACaptureAlwaysBlinks) {
  // No Ctrl-Z before the record: the art still ends where it begins.
  SauceFields ice;
  ice.flags = 1;
  // A comment block stands before the record proper, so the end of the art has to be found ahead
  // of both.
  ice.comments = {"a comment line"};
  dir.Write("bare.ans", "art\r\n" + SauceBytes(ice));
  PictureRequest request;
  request.input = "bare.ans";
  DrawnFile drawn = DrawFile(request);
  ASSERT_TRUE(drawn.result.drawn) << drawn.result.reason;
  EXPECT_EQ(ScreenRowText(1).substr(0, 4), "art ");
  // The line end after "art" leaves the cursor at the start of row 2, where anything drawn from
  // the comment or the record would show first.
  EXPECT_EQ(ScreenRowText(2), std::string(80, ' ')) << "the comment or the record was drawn";
  // Must stay ahead of the capture's DrawFile, which replaces the screen this compares with.
  ExpectPictureIsTheScreen(drawn, BlinkBit::BrightBackground, "bare record");

  std::string cells(4000, '\0');
  // The characters stay 0, whose glyph is blank, so every pixel shows the background: 2 when bit 7
  // blinks, 10 if it were read as brightness.
  for (int i = 0; i < 2000; ++i) cells[2 * i + 1] = static_cast<char>(0xA1);
  dir.Write("shot.cap", cells);
  request.input = "shot.cap";
  drawn = DrawFile(request);
  ASSERT_TRUE(drawn.result.drawn) << drawn.result.reason;
  EXPECT_EQ(drawn.result.blinkBit, BlinkBit::Blink);
  EXPECT_EQ(drawn.png.At(0, 0), 2);
}

std::string Lines(int count) {
  std::string text;
  // Colours run from 31 to 37 and never reach 30, since black text on black could not be told from
  // a missing line. Neighbouring lines differ in colour, so a row out of place shows in that too.
  for (int i = 1; i <= count; ++i) text += "\033[0;" + std::to_string(31 + i % 7) + "mline " + std::to_string(i) + "\r\n";
  return text;
}

// The cells of row `row` (0-based, in 16-line rows) hold `text` in the
// colour line `line` was written in.
std::string CheckTallRow(const DrawnFile& drawn, int row, int line) {
  const std::string text = "line " + std::to_string(line);
  // Indexed by the ANSI colour digit, giving the PC's colour number: red is 1 in ANSI and 4 on the
  // PC, yellow 3 and 6.
  static const std::uint8_t kPc[] = {0, 4, 2, 6, 1, 5, 3, 7};
  const std::uint8_t attribute = kPc[(31 + line % 7) - 30];
  std::string out;
  // Only the cells of the text are compared, not the rest of the row. An empty result means that
  // they all match.
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += CheckCell(drawn.png, TestFonts().font16, 8, row * 16, static_cast<int>(i),
                     static_cast<std::uint8_t>(text[i]), attribute, BlinkBit::Blink);
  }
  return out;
}

TEST_F(RenderPictureTest, ATallPictureKeepsEveryRowThatScrolledOff) {
  dir.Write("scroller.ans", Lines(300));
  PictureRequest request;
  request.input = "scroller.ans";
  request.tall = true;
  const DrawnFile drawn = DrawFile(request);
  ASSERT_TRUE(drawn.result.drawn) << drawn.result.reason;
  EXPECT_FALSE(drawn.result.cutShort);
  // The last line end puts the cursor on a 301st row, but a row with nothing written on it adds no
  // height.
  EXPECT_EQ(drawn.result.rows, 300);
  EXPECT_EQ(drawn.png.height, 300 * 16);
  for (int line : {1, 2, 150, 276, 277, 299, 300}) EXPECT_EQ(CheckTallRow(drawn, line - 1, line), "") << "line " << line;

  // Without --tall the same file gives the screen the display ends on.
  request.tall = false;
  const DrawnFile screen = DrawFile(request);
  ASSERT_TRUE(screen.result.drawn);
  EXPECT_EQ(screen.png.height, 400);
  // Row 23 from 0 is the 24th; the bottom row is the empty one the cursor went to.
  EXPECT_EQ(CheckTallRow(screen, 23, 300), "");

  // A short file is as tall as its lines.
  dir.Write("short.ans", Lines(3));
  request.input = "short.ans";
  request.tall = true;
  const DrawnFile small = DrawFile(request);
  EXPECT_EQ(small.png.height, 3 * 16);
  EXPECT_EQ(CheckTallRow(small, 2, 3), "");
}

TEST_F(RenderPictureTest, ATallPictureEndsAtItsLimit) {
  // The limit cuts the end, not the beginning: the last row kept is line kMostPictureRows, and the
  // 40 after it are lost.
  dir.Write("endless.ans", Lines(kMostPictureRows + 40));
  PictureRequest request;
  request.input = "endless.ans";
  request.tall = true;
  const DrawnFile drawn = DrawFile(request);
  ASSERT_TRUE(drawn.result.drawn) << drawn.result.reason;
  EXPECT_TRUE(drawn.result.cutShort);
  EXPECT_EQ(drawn.png.height, kMostPictureRows * 16);
  EXPECT_EQ(CheckTallRow(drawn, kMostPictureRows - 1, kMostPictureRows), "");

  // Exactly at the limit nothing is lost. The cursor does move to a row beyond it, but that row is
  // empty and must not count as a cut.
  dir.Write("exact.ans", Lines(kMostPictureRows));
  request.input = "exact.ans";
  const DrawnFile exact = DrawFile(request);
  EXPECT_FALSE(exact.result.cutShort);
  EXPECT_EQ(exact.png.height, kMostPictureRows * 16);
}

TEST_F(RenderPictureTest, TunesAreSkippedAndNoHostIsNeeded) {
  // A bell, a long tune, then text: with a host installed, no tone sounds
  // and no time passes; with none at all, the picture is the same.
  dir.Write("tune.ans", "\007\033[MFT32L1O2CDEFGAB\016after the tune\r\n");
  PictureRequest request;
  request.input = "tune.ans";
  const DrawnFile withHost = DrawFile(request);
  ASSERT_TRUE(withHost.result.drawn) << withHost.result.reason;
  EXPECT_TRUE(host.tones.empty());
  EXPECT_EQ(host.Elapsed(), Milliseconds(0));
  EXPECT_EQ(ScreenText(1, 1, 14), "after the tune");

  InstallHost(nullptr);
  const DrawnFile headless = DrawFile(request);
  // Put back before the assertion below, which would leave the test on failure with no host
  // installed.
  InstallHost(&host);
  ASSERT_TRUE(headless.result.drawn) << headless.result.reason;
  // The whole files are compared, so a host may not influence even one byte of the picture.
  EXPECT_EQ(headless.bytes, withHost.bytes);
}

TEST_F(RenderPictureTest, FilesThatGiveNoPictureSayWhy) {
  struct Case {
    const char* name;
    const char* reason;
  };
  dir.Write("empty.ans", "");
  // Ctrl-Z ends the art, so this file of 14 bytes has none and counts as empty.
  dir.Write("ctrlz.ans", "\032after the end");
  dir.MakeDirectory("folder.ans");
  const std::vector<Case> cases = {
      {"missing.ans", "cannot open it: No such file"},
      {"empty.ans", "empty"},
      {"ctrlz.ans", "empty"},
      {"folder.ans", "cannot open it: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureRequest request;
    request.input = c.name;
    const DrawnFile drawn = DrawFile(request);
    EXPECT_FALSE(drawn.result.drawn);
    EXPECT_NE(drawn.result.reason.find(c.reason), std::string::npos) << drawn.result.reason;
  }
}

// Art made for 132 columns, with its record: every cell of the 1056-pixel
// picture is the one worked out by hand from the file, so that the wrap at
// column 132, the moves and the clear are the canvas's, not the PC's.
TEST_F(RenderPictureTest, ArtOfOneHundredAndThirtyTwoColumnsIsDrawnAtItsWidth) {
  SauceFields record;
  record.columns = 132;
  // The blue background set for row 3 is never reset, so Z and ! carry it too.
  const std::string art =
      "\033[0;1;33m" + std::string(140, 'X') + "\r\n"  // row 1 whole, 8 more on row 2
      "\033[1;99H\033[33C#"                            // to the last column of row 1
      "\033[3;99H\033[0;44m\033[K"                     // row 3 blue from column 99
      "\033[5;1H\033[99C\033[50CZ"                     // a move past the edge is ignored
      "\033[24;1H\033[99C\033[31C!";                   // column 131 of row 24
  dir.Write("wide.ans", art + "\032" + SauceBytes(record));
  PictureRequest request;
  request.input = "wide.ans";
  const DrawnFile drawn = DrawFile(request);
  ASSERT_TRUE(drawn.result.drawn) << drawn.result.reason;
  EXPECT_EQ(drawn.result.columns, 132);
  ASSERT_EQ(drawn.png.width, 1056);
  ASSERT_EQ(drawn.png.height, 25 * 16);

  constexpr int kColumns = 132, kRows = 25;
  // Every cell not named below must be a blank in the default attribute, so stray output anywhere
  // fails.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> want(kColumns * kRows, {' ', 0x07});
  auto cell = [&want](int column, int row) -> auto& { return want[(row - 1) * kColumns + (column - 1)]; };
  for (int column = 1; column <= 131; ++column) cell(column, 1) = {'X', 0x0E};
  // It replaces the X that the wrapped line had put in column 132, and 99 + 33 = 132 is reached
  // only if moves go by the canvas's width. The colour is still the yellow of the X's.
  cell(132, 1) = {'#', 0x0E};
  for (int column = 1; column <= 8; ++column) cell(column, 2) = {'X', 0x0E};
  // The clear fills with the current attribute, grey on blue (0x17), up to the canvas's edge: 34
  // cells, not the none that an 80-column screen would have from column 99.
  for (int column = 99; column <= 132; ++column) cell(column, 3) = {' ', 0x17};
  // 1 + 99 is column 100; a further 50 would be 150, past 132, and the whole move is dropped
  // instead of stopping at the edge.
  cell(100, 5) = {'Z', 0x17};
  cell(131, 24) = {'!', 0x17};
  int wrong = 0;
  for (int row = 1; row <= kRows && wrong < 3; ++row) {
    for (int column = 1; column <= kColumns && wrong < 3; ++column) {
      const auto [code, attribute] = cell(column, row);
      const std::string diff =
          CheckCell(drawn.png, TestFonts().font16, 8, (row - 1) * 16, column - 1, code, attribute, BlinkBit::Blink);
      if (!diff.empty()) {
        ++wrong;
        ADD_FAILURE() << "cell " << column << "," << row << "\n" << diff;
      }
    }
  }
}

// The canvas is as wide as the record says, or as the request says over
// any record; a line longer than it wraps at its last column.
TEST_F(RenderPictureTest, TheCanvasIsAsWideAsTheRecordOrTheRequestSays) {
  struct Case {
    const char* name;
    bool withRecord;
    std::uint8_t dataType;
    std::uint16_t recordColumns;
    // 0 leaves the width to the record, or to the default of 80 without one.
    int requestColumns;
    int mode;
    int columns;      // of the canvas
    int cellWidth;    // in pixels
    int height;       // in pixels
    // Set only when the record's own width had to be cut. Asking for kMostColumns over a record of
    // 1000 gives the same picture but is no cut.
    bool narrowed;
  };
  const std::vector<Case> cases = {
      {"no record", false, 1, 0, 0, 3, 80, 8, 400, false},
      {"a record of 80", true, 1, 80, 0, 3, 80, 8, 400, false},
      {"a record of no width", true, 1, 0, 0, 3, 80, 8, 400, false},
      {"a record of 160 in 80 x 50", true, 1, 160, 0, 259, 160, 8, 400, false},
      {"a record of 40: cells of 8 pixels", true, 1, 40, 0, 3, 40, 8, 400, false},
      {"a record wider than a canvas", true, 1, 1000, 0, 3, kMostColumns, 8, 400, true},
      {"the width of a bitmap's record", true, 2, 132, 0, 3, 80, 8, 400, false},
      {"asked for 132 without a record", false, 1, 0, 132, 3, 132, 8, 400, false},
      {"asked for 80 over a record of 132", true, 1, 132, 80, 3, 80, 8, 400, false},
      {"asked for 200 over a record of 132", true, 1, 132, 200, 259, 200, 8, 400, false},
      {"asked for one column", false, 1, 0, 1, 3, 1, 8, 400, false},
      {"the widest canvas in 80 x 50, over a wider record", true, 1, 1000, kMostColumns, 259, kMostColumns, 8, 400, false},
      {"a 40-column mode is the PC's screen", true, 1, 132, 0, 1, 40, 16, 400, false},
  };
  // Digits, one a cell, longer than the widest canvas.
  std::string line;
  // One digit more than the widest canvas has columns, so even there the line wraps and the second
  // row gets a digit.
  for (int i = 0; i <= kMostColumns; ++i) line += static_cast<char>('0' + i % 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SauceFields record;
    record.dataType = c.dataType;
    record.columns = c.recordColumns;
    dir.Write("width.ans", line + (c.withRecord ? "\032" + SauceBytes(record) : ""));
    PictureRequest request;
    request.input = "width.ans";
    request.mode = c.mode;
    request.columns = c.requestColumns;
    const DrawnFile drawn = DrawFile(request);
    ASSERT_TRUE(drawn.result.drawn) << drawn.result.reason;
    // In mode 1 the result says 80 although the screen has 40 columns: its 40 cells of 16 pixels
    // fill the width of 80 cells of 8.
    EXPECT_EQ(drawn.result.columns, c.mode == 1 ? 80 : c.columns);
    EXPECT_EQ(drawn.result.narrowed, c.narrowed);
    EXPECT_EQ(drawn.png.width, c.columns * c.cellWidth);
    EXPECT_EQ(drawn.png.height, c.height);
    const CellFont& font = c.mode == 259 ? TestFonts().font8 : TestFonts().font16;
    const auto digit = [](int index) { return static_cast<std::uint8_t>('0' + index % 10); };
    // At 132 columns the last cell has index 131 and shows '1', and the next row begins with index
    // 132, '2'. A wrap one column early or late changes both digits.
    EXPECT_EQ(CheckCell(drawn.png, font, c.cellWidth, 0, c.columns - 1, digit(c.columns - 1), 0x07, BlinkBit::Blink),
              "")
        << "the last column of the first row";
    EXPECT_EQ(CheckCell(drawn.png, font, c.cellWidth, font.height, 0, digit(c.columns), 0x07, BlinkBit::Blink), "")
        << "the first column of the second row";
  }
}

// A tall canvas keeps the rows that scrolled off at its width; rows of a
// mode the file switched to are drawn from the left edge, cut at the
// right one or followed by black.
TEST_F(RenderPictureTest, ATallWideCanvasTakesRowsOfEveryWidth) {
  struct Case {
    const char* name;
    std::uint16_t columns;
  };
  for (const Case& c : {Case{"wider than the 40-column rows", 132}, Case{"narrower than them", 10}}) {
    SCOPED_TRACE(c.name);
    SauceFields record;
    record.columns = c.columns;
    // Six lines scroll off; the switch to 40 columns clears the rest.
    dir.Write("switch.ans", Lines(30) + "\033[=1h\033[0;1;32mforty columns\r\n\032" + SauceBytes(record));
    PictureRequest request;
    request.input = "switch.ans";
    request.tall = true;
    const DrawnFile drawn = DrawFile(request);
    ASSERT_TRUE(drawn.result.drawn) << drawn.result.reason;
    const int width = 8 * c.columns;
    ASSERT_EQ(drawn.png.width, width);
    // 30 lines and the cursor's row after them make 31, so 6 scroll off a 25-row screen; the one
    // line written after the switch is the seventh.
    ASSERT_EQ(drawn.result.rows, 7);
    for (int line = 1; line <= 6; ++line) EXPECT_EQ(CheckTallRow(drawn, line - 1, line), "") << "line " << line;
    const std::string text = "forty columns";
    // Stops at the last cell that fits whole: 5 of 16 pixels in the 80-pixel picture, all 13 in
    // the one of 1056.
    for (int i = 0; i < static_cast<int>(text.size()) && 16 * (i + 1) <= width; ++i) {
      EXPECT_EQ(CheckCell(drawn.png, TestFonts().font16, 16, 6 * 16, i, static_cast<std::uint8_t>(text[i]), 0x0A,
                          BlinkBit::Blink),
                "")
          << "cell " << i << " of the 40-column row";
    }
    int beyond = 0;
    for (int y = 6 * 16; y < 7 * 16; ++y) {
      // Palette entry 0 is black. The loop has nothing to do in the narrow picture, which ends
      // before the 40-column row does.
      for (int x = kPictureWidth; x < width; ++x) beyond += drawn.png.At(x, y) != 0;
    }
    EXPECT_EQ(beyond, 0) << "pixels right of the 40-column row that are not black";
  }
}

}  // namespace
