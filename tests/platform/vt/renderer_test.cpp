/*
 * Checks the terminal renderer by playing the escape sequences it sends into a terminal model and
 * reading back cells, colours, cursor and row widths. A test builds a ScreenModel with BlankScreen
 * and Put; Terminal::Draw renders it at a chosen time, applies the bytes to the replica and
 * returns them. The renderer carries state from frame to frame, such as the cells already shown,
 * the colours in effect and the start of the blink clock, so the order of Draw calls within a test
 * matters. Assertions read the replica for the picture and the returned bytes for economy, and
 * LookAlike compares a terminal updated step by step with one drawn from nothing.
 */
#include "platform/vt/renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/text/cp437.h"
#include "vt_replica.h"

namespace {

const TimePoint kStart{std::chrono::seconds(500)};

// A screen model in a given mode, blank in attribute 7, cursor hidden.
ScreenModel BlankScreen(int mode = 3) {
  ScreenModel screen;
  screen.mode = TextModeFor(mode);
  // Cells are interleaved pairs, the character at 2 * i and its attribute at 2 * i + 1. The whole
  // colour memory is filled, not just the part the mode shows, so that a test may switch to a
  // larger mode and still find blanks.
  for (int i = 0; i < kColourMemoryCells; ++i) {
    screen.cells[2 * i] = ' ';
    screen.cells[2 * i + 1] = 7;
  }
  // A start line of 32 hides the cursor. Tests that compare exact bytes or expect an empty string
  // rely on this, since a visible cursor has to be moved back after cells are drawn.
  screen.cursorStart = screen.cursorEnd = 32;
  return screen;
}

// Takes code page 437 bytes, not UTF-8, one per cell, and runs to the right from a 1-based
// position. It neither wraps nor clips, so the caller must keep the text within the row.
void Put(ScreenModel& screen, int column, int row, std::string_view text, std::uint8_t attribute) {
  for (char c : text) {
    screen.CharAt(column, row) = static_cast<std::uint8_t>(c);
    screen.AttrAt(column, row) = attribute;
    ++column;
  }
}

// A renderer and the terminal it draws on.
struct Terminal {
  // Renderer and replica get the same size here. A test that resizes one must replace the other
  // too, or the positions sent no longer mean the same cells.
  explicit Terminal(int columns = 80, int rows = 25, ColourDepth depth = ColourDepth::TrueColour)
      : renderer(depth, columns, rows), replica(columns, rows) {}

  // Renders the frame, applies it and returns what was sent.
  std::string Draw(const ScreenModel& screen, TimePoint at = kStart, bool pointer = false, int pointerColumn = 1,
                   int pointerRow = 1) {
    std::string out;
    renderer.Render(Frame{screen, pointer, pointerColumn, pointerRow}, at, out);
    // An expectation rather than an assertion, so the bytes are still returned to the caller; a
    // stream the replica rejects fails whichever test is drawing.
    EXPECT_TRUE(replica.Apply(out)) << replica.error();
    return out;
  }

  Renderer renderer;
  VtReplica replica;
};

// The no-break space counts as a blank because it too is a glyph without ink.
bool IsBlank(char32_t glyph) { return glyph == U' ' || glyph == U'\u00A0'; }

// Two terminals look alike when every cell shows the same; a blank's
// foreground shows nothing.
::testing::AssertionResult LookAlike(const VtReplica& a, const VtReplica& b, int columns, int rows) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const ReplicaCell& x = a.At(column, row);
      const ReplicaCell& y = b.At(column, row);
      // The glyph itself must still match, so a space against a no-break space is a difference;
      // only the foreground of a blank is let off, because a renderer may skip a colour change
      // that nobody can see.
      const bool same = x.glyph == y.glyph && x.background == y.background &&
                        (IsBlank(x.glyph) || x.foreground == y.foreground);
      if (!same) {
        return ::testing::AssertionFailure() << "cell " << column << "," << row << ": U+" << std::hex
                                             << unsigned(x.glyph) << " " << x.foreground << "/" << x.background
                                             << " against U+" << unsigned(y.glyph) << " " << y.foreground << "/"
                                             << y.background;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(RendererTest, DrawsGlyphsInTheExactVgaColours) {
  ScreenModel screen = BlankScreen();
  // The escapes are the code page 437 codes of the box characters, which the expected row spells
  // in Unicode. Attribute 0x1E has foreground 14, yellow, in its low four bits and background 1,
  // blue, above them.
  Put(screen, 3, 2, "Hi\xc9\xcd\xbb", 0x1E);
  Terminal t;
  t.Draw(screen);
  EXPECT_EQ(t.replica.RowText(2).find("  Hi╔═╗   "), 0u);
  EXPECT_EQ(t.replica.At(3, 2).foreground, 0xFFFF55u);
  EXPECT_EQ(t.replica.At(3, 2).background, 0x0000AAu);
  EXPECT_EQ(t.replica.At(1, 1).background, 0x000000u);
  EXPECT_EQ(t.replica.At(80, 25).background, 0x000000u);
}

// The replica keeps a colour in the form it was sent: RGB for true colour, a palette number for
// the 256 and 16 colour terminals. That is why the expected values mix both kinds.
TEST(RendererTest, ColoursForEachKindOfTerminal) {
  struct Case {
    ColourDepth depth;
    int mode;
    std::uint8_t attribute;
    std::uint32_t foreground, background;
  };
  // In the 256 colour cube yellow is 16 + 36*5 + 6*5 + 1 = 227 and blue is 16 + 3 = 19. The 16
  // ANSI colours swap the red and blue bits of the VGA order, so 0x1E gives 11 on 4 and 0x4C gives
  // 9 on 1. The grey modes weigh the channels: yellow FFFF55 becomes 0.30*255 + 0.59*255 +
  // 0.11*85, about 236 or 0xEC, and blue 0000AA becomes 0.11*170, about 19 or 0x13.
  const Case cases[] = {
      {ColourDepth::TrueColour, 3, 0x1E, 0xFFFF55, 0x0000AA},
      {ColourDepth::TrueColour, 3, 0x46, 0xAA5500, 0xAA0000},
      {ColourDepth::TrueColour, 3, 0x78, 0x555555, 0xAAAAAA},
      {ColourDepth::Cube256, 3, 0x1E, 227, 19},
      {ColourDepth::Cube256, 3, 0x07, 248, 16},
      {ColourDepth::Cube256, 3, 0x0F, 231, 16},
      {ColourDepth::Ansi16, 3, 0x1E, 11, 4},
      {ColourDepth::Ansi16, 3, 0x4C, 9, 1},
      {ColourDepth::Ansi16, 3, 0x36, 3, 6},
      {ColourDepth::TrueColour, 7, 0x1E, 0xECECEC, 0x131313},
      {ColourDepth::TrueColour, 2, 0x0A, 0xB9B9B9, 0x000000},
      {ColourDepth::Ansi16, 7, 0x7F, 15, 7},
      {ColourDepth::Ansi16, 0, 0x08, 8, 0},
  };
  for (const Case& c : cases) {
    ScreenModel screen = BlankScreen(c.mode);
    Put(screen, 1, 1, "X", c.attribute);
    Terminal t(80, 25, c.depth);
    t.Draw(screen);
    EXPECT_EQ(t.replica.At(1, 1).foreground, c.foreground) << "mode " << c.mode << " attribute " << int(c.attribute);
    EXPECT_EQ(t.replica.At(1, 1).background, c.background) << "mode " << c.mode << " attribute " << int(c.attribute);
  }
}

TEST(RendererTest, NoByteOfACellReachesTheTerminalUnmapped) {
  ScreenModel screen = BlankScreen();
  // Lays the 256 codes out 80 to a row, so code 255 lands at column 16 of row 4. The string is
  // built with a length because code 0 would end a C string at once.
  for (int code = 0; code < 256; ++code) Put(screen, 1 + code % 80, 1 + code / 80, std::string(1, char(code)), 7);
  Terminal t;
  const std::string out = t.Draw(screen);
  EXPECT_EQ(out.find('\a'), std::string::npos);
  EXPECT_EQ(out.find('\0'), std::string::npos);
  // The cell holding code 0x1B must come out as its glyph, so an ESC in the stream may only open a
  // control sequence. The assertion on the size comes first because the next byte is read
  // unconditionally.
  for (std::size_t at = out.find('\x1b'); at != std::string::npos; at = out.find('\x1b', at + 1)) {
    ASSERT_LT(at + 1, out.size());
    EXPECT_EQ(out[at + 1], '[') << "ESC at " << at;
  }
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(t.replica.At(1 + code % 80, 1 + code / 80).glyph, Cp437ToUnicode(code)) << code;
  }
}

TEST(RendererTest, SendsOnlyTheCellsThatChanged) {
  ScreenModel screen = BlankScreen();
  Put(screen, 1, 1, "Change Directory", 0x3B);
  Terminal t;
  t.Draw(screen);
  EXPECT_EQ(t.Draw(screen), "") << "an unchanged frame sends nothing";

  t.replica.glyphsWritten = 0;
  Put(screen, 8, 1, "d", 0x3B);
  Put(screen, 60, 20, "xyz", 0x3B);
  t.Draw(screen);
  // One changed letter plus the three of xyz. The other letters of the first row were put there by
  // the first Draw and must not be written again.
  EXPECT_EQ(t.replica.glyphsWritten, 4);
  EXPECT_EQ(t.replica.RowText(1).substr(0, 16), "Change directory");
  EXPECT_EQ(t.replica.RowText(20).substr(59, 3), "xyz");
}

TEST(RendererTest, ColoursAlreadyInEffectAreNotSentAgain) {
  ScreenModel screen = BlankScreen();
  Terminal t;
  t.Draw(screen);
  t.replica.colourChanges = 0;
  Put(screen, 10, 5, "0123456789", 0x1F);
  Put(screen, 10, 6, "abcdefghij", 0x1F);
  t.Draw(screen);
  // Both rows share 0x1F, so the colours are set once for twenty glyphs; moving the cursor to the
  // second row must not reset them.
  EXPECT_EQ(t.replica.colourChanges, 1);

  t.replica.colourChanges = 0;
  Put(screen, 30, 9, "k", 0x1F);
  const std::string out = t.Draw(screen);
  // The last glyph drawn was also in 0x1F, so the colours carry over from the previous frame, not
  // just within one.
  EXPECT_EQ(t.replica.colourChanges, 0) << out;

  // Only the half that differs is sent.
  Put(screen, 31, 9, "l", 0x14);
  const std::string background = t.Draw(screen);
  EXPECT_NE(background.find("\x1b[38;2;170;0;0m"), std::string::npos) << background;
  EXPECT_EQ(background.find("48;2"), std::string::npos) << background;
}

TEST(RendererTest, TakesTheShortestCursorMove) {
  struct Case {
    int column, row;
    std::string move;
  };
  // The cursor stands after the cell written at 40, 12.
  const Case cases[] = {
      {41, 12, ""},          {43, 12, "\x1b[2C"},   {1, 13, "\n\r"},      {41, 14, "\n\n"},
      {38, 12, "\b\b\b"},    {30, 12, "\x1b[11D"},  {41, 2, "\x1b[10A"},  {1, 1, "\x1b[H"},
      {10, 20, "\x1b[20;10H"}, {1, 25, "\x1b[25H"}, {41, 21, "\x1b[9B"},
  };
  for (const Case& c : cases) {
    ScreenModel screen = BlankScreen();
    Terminal t;
    t.Draw(screen);
    Put(screen, 40, 12, "a", 7);
    // The blank cells already left attribute 7 in effect and the cursor is hidden, so the move and
    // the letter are all that is sent. This also fixes the starting point for the cases.
    EXPECT_EQ(t.Draw(screen), "\x1b[12;40Ha");
    Put(screen, c.column, c.row, "b", 7);
    EXPECT_EQ(t.Draw(screen), c.move + "b") << "to " << c.column << "," << c.row;
  }
}

TEST(RendererTest, BlinkingCellsBlinkByTheRenderersClock) {
  ScreenModel screen = BlankScreen();
  // 0x8F and 0x0F differ only in bit 7, the blink bit, so the second cell shows that a change of
  // phase leaves steady cells alone.
  Put(screen, 5, 5, "*", 0x8F);
  Put(screen, 6, 5, "=", 0x0F);
  Terminal t;
  t.Draw(screen, kStart);
  EXPECT_EQ(t.replica.At(5, 5).foreground, 0xFFFFFFu);
  // The first frame starts the clock in the phase where glyphs show. One millisecond before the
  // half period ends nothing changes, so nothing is sent.
  EXPECT_EQ(t.Draw(screen, kStart + kBlinkHalfPeriod - Milliseconds(1)), "");
  t.replica.glyphsWritten = 0;
  t.Draw(screen, kStart + kBlinkHalfPeriod);
  EXPECT_EQ(t.replica.At(5, 5).foreground, t.replica.At(5, 5).background) << "off: the glyph in its background";
  EXPECT_EQ(t.replica.At(6, 5).foreground, 0xFFFFFFu) << "a steady cell stays";
  EXPECT_EQ(t.replica.glyphsWritten, 1);
  t.Draw(screen, kStart + 2 * kBlinkHalfPeriod);
  EXPECT_EQ(t.replica.At(5, 5).foreground, 0xFFFFFFu);
  // The blink bit never turns the background bright.
  Put(screen, 7, 5, "#", 0xF0);
  t.Draw(screen, kStart + 2 * kBlinkHalfPeriod);
  EXPECT_EQ(t.replica.At(7, 5).background, 0xAAAAAAu);
}

TEST(RendererTest, MousePointerIsAnInvertedCell) {
  ScreenModel screen = BlankScreen();
  Put(screen, 10, 3, "OK", 0x9E);
  Terminal t;
  t.Draw(screen, kStart, true, 10, 3);
  EXPECT_EQ(t.replica.At(10, 3).glyph, U'O');
  // The inversion drops the blink and intensity bits first: 0x9E becomes 0x16, and flipping the
  // remaining colour bits gives 0x61, blue on brown.
  EXPECT_EQ(t.replica.At(10, 3).foreground, 0x0000AAu);  // (0x9E & 0x77) ^ 0x77 = 0x61
  EXPECT_EQ(t.replica.At(10, 3).background, 0xAA5500u);
  // The screen bytes have not changed since the last frame. The pointer alone must cause both the
  // cell it leaves and the cell it enters to be drawn.
  t.Draw(screen, kStart, true, 11, 3);
  EXPECT_EQ(t.replica.At(10, 3).foreground, 0xFFFF55u) << "the old cell comes back";
  EXPECT_EQ(t.replica.At(11, 3).background, 0xAA5500u);
  t.Draw(screen, kStart, false, 11, 3);
  EXPECT_EQ(t.replica.At(11, 3).background, 0x0000AAu);
}

TEST(RendererTest, FortyColumnModesTakeTwoTerminalColumnsACell) {
  ScreenModel screen = BlankScreen(1);
  Put(screen, 1, 1, "AB", 0x1F);
  Put(screen, 40, 25, "Z", 0x2F);
  screen.cursorColumn = 10;
  screen.cursorRow = 5;
  screen.cursorStart = 6;
  screen.cursorEnd = 7;
  Terminal t;
  t.Draw(screen);
  EXPECT_EQ(t.replica.RowText(1).substr(0, 4), "A B ");
  EXPECT_EQ(t.replica.At(2, 1).background, 0x0000AAu);
  EXPECT_EQ(t.replica.At(79, 25).glyph, U'Z');
  EXPECT_EQ(t.replica.At(80, 25).background, 0x00AA00u);
  // Screen column 10 starts at terminal column 2 * (10 - 1) + 1 = 19.
  EXPECT_EQ(t.replica.cursorColumn, 19);
  EXPECT_EQ(t.replica.cursorRow, 5);
  struct Hit {
    int terminalColumn, terminalRow, column, row;
    bool inside;
  };
  // Both terminal columns of a cell lead back to it: 1 and 2 give column 1, 3 gives column 2, and
  // 80 gives column 40. One step past the right or bottom edge is outside.
  const Hit hits[] = {{1, 1, 1, 1, true}, {2, 1, 1, 1, true}, {3, 1, 2, 1, true}, {80, 25, 40, 25, true},
                      {81, 1, 0, 0, false}, {1, 26, 0, 0, false}};
  for (const Hit& h : hits) {
    int column = 0, row = 0;
    EXPECT_EQ(t.renderer.ScreenCellAt(h.terminalColumn, h.terminalRow, column, row), h.inside);
    if (h.inside) {
      EXPECT_EQ(column, h.column) << h.terminalColumn;
      EXPECT_EQ(row, h.row);
    }
  }
  // Where the terminal is narrower than 80 a cell takes one column (in
  // the middle of the terminal).
  Terminal narrow(60, 25);
  narrow.Draw(screen);
  EXPECT_EQ(narrow.replica.RowText(1).substr(10, 3), "AB ");
  EXPECT_EQ(narrow.replica.At(50, 25).glyph, U'Z');
}

TEST(RendererTest, FortyColumnCellsCarryBlocksAndLinesIntoTheirSecondColumn) {
  struct Row {
    const char* name;
    std::uint8_t code;
    char32_t first, second;
  };
  // The second column continues whatever touches the right edge of the glyph: a corner or tee with
  // an arm to the right gets a matching horizontal line, single or double by that arm, and one
  // without gets a blank. Half blocks split at the middle of the cell, so each half becomes a
  // whole terminal column. Text gets a blank.
  const Row rows[] = {
      {"full block", 0xDB, U'█', U'█'},
      {"lower half block", 0xDC, U'▄', U'▄'},
      {"upper half block", 0xDF, U'▀', U'▀'},
      {"left half block: the left column full", 0xDD, U'█', U' '},
      {"right half block: the right column full", 0xDE, U' ', U'█'},
      {"light shade", 0xB0, U'░', U'░'},
      {"medium shade", 0xB1, U'▒', U'▒'},
      {"dark shade", 0xB2, U'▓', U'▓'},
      {"single horizontal", 0xC4, U'─', U'─'},
      {"double horizontal", 0xCD, U'═', U'═'},
      {"single top-left corner", 0xDA, U'┌', U'─'},
      {"double top-left corner", 0xC9, U'╔', U'═'},
      {"single bottom-left corner", 0xC0, U'└', U'─'},
      {"double bottom-left corner", 0xC8, U'╚', U'═'},
      {"double-vertical corner on a single line", 0xD6, U'╓', U'─'},
      {"single-vertical corner on a double line", 0xD5, U'╒', U'═'},
      {"single top-right corner", 0xBF, U'┐', U' '},
      {"double bottom-right corner", 0xBC, U'╝', U' '},
      {"single tee to the right", 0xC3, U'├', U'─'},
      {"double tee to the right", 0xCC, U'╠', U'═'},
      {"single tee to the left", 0xB4, U'┤', U' '},
      {"double tee to the left", 0xB9, U'╣', U' '},
      {"single tee down", 0xC2, U'┬', U'─'},
      {"double tee up", 0xCA, U'╩', U'═'},
      {"tee down, double line, single down", 0xD1, U'╤', U'═'},
      {"single cross", 0xC5, U'┼', U'─'},
      {"double cross", 0xCE, U'╬', U'═'},
      {"cross of a double vertical and a single line", 0xD7, U'╫', U'─'},
      {"single vertical", 0xB3, U'│', U' '},
      {"double vertical", 0xBA, U'║', U' '},
      {"capital letter", 'A', U'A', U' '},
      {"digit", '7', U'7', U' '},
      {"small square", 0xFE, U'■', U' '},
      {"blank", ' ', U' ', U' '},
  };
  for (const Row& r : rows) {
    ScreenModel screen = BlankScreen(1);
    Put(screen, 5, 3, std::string(1, char(r.code)), 0x1E);
    Terminal t;
    t.Draw(screen);
    // Screen column 5 covers terminal columns 9 and 10.
    EXPECT_EQ(t.replica.At(9, 3).glyph, r.first) << r.name;
    EXPECT_EQ(t.replica.At(10, 3).glyph, r.second) << r.name;
    // The background must fill both columns even where the second is blank, or coloured areas
    // would show stripes.
    for (int column : {9, 10}) {
      EXPECT_EQ(t.replica.At(column, 3).background, 0x0000AAu) << r.name;
      if (!IsBlank(t.replica.At(column, 3).glyph)) {
        EXPECT_EQ(t.replica.At(column, 3).foreground, 0xFFFF55u) << r.name;
      }
    }
  }
  // A row of full blocks is one bar, and a box's lines meet.
  ScreenModel screen = BlankScreen(0);
  Put(screen, 1, 1, std::string(40, '\xdb'), 0x07);
  Put(screen, 1, 2, "\xc9\xcd\xcd\xbb", 0x07);
  Put(screen, 1, 3, "\xc8\xcd\xcd\xbc", 0x07);
  Terminal t;
  t.Draw(screen);
  std::string bar;
  for (int i = 0; i < 80; ++i) bar += "█";
  EXPECT_EQ(t.replica.RowText(1), bar);
  // Four cells give eight columns: the left corner with its line, two line cells of two columns
  // each, then the right corner with a blank. That makes five line glyphs between the corners.
  const std::string top = "╔═════╗ ", bottom = "╚═════╝ ";
  EXPECT_EQ(t.replica.RowText(2).substr(0, top.size()), top);
  EXPECT_EQ(t.replica.RowText(3).substr(0, bottom.size()), bottom);
}

// Counts matches that do not overlap. The part must not be empty, because the search moves on by
// its length.
int Count(const std::string& bytes, std::string_view part) {
  int count = 0;
  for (std::size_t at = bytes.find(part); at != std::string::npos; at = bytes.find(part, at + part.size())) ++count;
  return count;
}

TEST(RendererTest, FortyColumnModesOnDoubleWidthRowsWhereTheTerminalHasThem) {
  struct Case {
    const char* name;
    int terminalColumns, mode;
    bool doubleWidthLines;
    int marks;              // rows marked double-width at each erase
    const char* rowStart;   // row 1 from its first terminal position
    int cursorColumn;       // where the cursor of screen column 10 stands
    int clickFirst, clickSecond;  // the terminal columns of screen columns 1 and 2
  };
  // On double-width rows a position covers two terminal columns, so the margin must be even: 102
  // columns leave (102 - 80) / 2 = 11, rounded down to 10, which is 5 positions. The cursor for
  // screen column 10 then stands at 5 + 10 = 15, and the first cell is clicked at 11.
  // Letter-spaced, the margin stays 11, the cursor stands at 11 + 19 = 30 and the first cell is at
  // 12.
  const Case cases[] = {
      {"40 columns, double-width rows: one glyph a cell", 80, 1, true, 25, "AB█ ", 10, 1, 3},
      {"40 columns letter-spaced where the terminal has none", 80, 1, false, 0, "A B ██", 19, 1, 3},
      {"a wider terminal: positions of two columns, the margin even", 102, 1, true, 25, "     AB", 15, 11, 13},
      {"the letter-spaced margin on the same terminal", 102, 1, false, 0, "           A B", 30, 12, 14},
      {"mono 40 columns alike", 80, 0, true, 25, "AB█ ", 10, 1, 3},
      {"80 columns never double-width", 80, 3, true, 0, "AB\xe2\x96\x88", 10, 1, 2},
      {"a terminal too narrow for double width", 60, 1, true, 0, "          AB", 20, 11, 12},
  };
  for (const Case& c : cases) {
    ScreenModel screen = BlankScreen(c.mode);
    Put(screen, 1, 1, "AB\xdb", 0x1F);
    Put(screen, 1, 25, "Z", 0x1F);
    screen.cursorColumn = 10;
    screen.cursorRow = 5;
    screen.cursorStart = 6;
    screen.cursorEnd = 7;
    Terminal t(c.terminalColumns, 25);
    // Must come before the first Draw, since the rows are marked when the screen is erased.
    t.renderer.SetDoubleWidthLines(c.doubleWidthLines);
    const std::string first = t.Draw(screen);
    EXPECT_EQ(Count(first, "\x1b#6"), c.marks) << c.name;
    if (c.marks > 0) {
      // Marked right after the erase, row by row down the picture, before any cell.
      std::string marked = "\x1b[2J\x1b[H\x1b#6";
      for (int row = 2; row <= 25; ++row) marked += "\n\x1b#6";
      EXPECT_NE(first.find(marked), std::string::npos) << c.name;
      EXPECT_LT(first.rfind("\x1b#6"), first.find('A')) << c.name;
    }
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.replica.DoubleWidth(row), c.marks > 0) << c.name << " row " << row;
    EXPECT_EQ(t.replica.RowText(1).substr(0, std::strlen(c.rowStart)), c.rowStart) << c.name;
    EXPECT_EQ(t.replica.cursorColumn, c.cursorColumn) << c.name;
    EXPECT_EQ(t.replica.cursorRow, 5) << c.name;
    // A change is drawn on the marked rows without marking them again.
    Put(screen, 2, 1, "C", 0x1F);
    EXPECT_EQ(Count(t.Draw(screen), "\x1b#6"), 0) << c.name;
    // Every erase the terminal is sent forgets the rows' width: they are marked again.
    t.renderer.Invalidate();
    const std::string again = t.Draw(screen);
    EXPECT_EQ(Count(again, "\x1b[2J"), 1) << c.name;
    EXPECT_EQ(Count(again, "\x1b#6"), c.marks) << c.name;
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.replica.DoubleWidth(row), c.marks > 0) << c.name << " row " << row;
    // Mouse reports give the terminal column under the pointer, also on
    // a double-width row.
    struct Hit {
      int terminalColumn, column;
      bool inside;
    };
    // The second entry is the last terminal column of the first cell, which in one-column layouts
    // is the same as the first entry. The fourth is the margin just left of the picture; without a
    // margin it would be column 0, and the loop passes over it.
    const Hit hits[] = {{c.clickFirst, 1, true},
                        {c.clickSecond - 1, 1, true},
                        {c.clickSecond, 2, true},
                        {c.clickFirst - 1, 0, c.clickFirst == 1}};
    for (const Hit& h : hits) {
      if (h.terminalColumn < 1) continue;
      int column = 0, row = 0;
      EXPECT_EQ(t.renderer.ScreenCellAt(h.terminalColumn, 3, column, row), h.inside)
          << c.name << " at column " << h.terminalColumn;
      if (h.inside) {
        EXPECT_EQ(column, h.column) << c.name << " at column " << h.terminalColumn;
        EXPECT_EQ(row, 3) << c.name;
      }
    }
  }
}

TEST(RendererTest, ALargerTerminalShowsTheScreenInItsMiddleWithBlackMargins) {
  struct Case {
    int terminalColumns, terminalRows, mode;
    int left, top;  // the margins' width and height
    ColourDepth depth;
  };
  // Margins are half the spare space rounded down, the odd column or row going to the right or
  // bottom: 101 columns leave 21 spare, so 10 on the left, and 90 x 26 leaves one spare row, so no
  // top margin. 100 columns in mode 1 still leave 10, because 40 cells of two columns fill 80.
  const Case cases[] = {
      {100, 30, 3, 10, 2, ColourDepth::TrueColour},   {80, 50, 3, 0, 12, ColourDepth::TrueColour},
      {101, 31, 3, 10, 3, ColourDepth::Cube256},      {100, 30, 1, 10, 2, ColourDepth::TrueColour},
      {60, 25, 1, 10, 0, ColourDepth::Ansi16},        {132, 60, 259, 26, 5, ColourDepth::TrueColour},
      {90, 26, 7, 5, 0, ColourDepth::TrueColour},     {80, 25, 3, 0, 0, ColourDepth::TrueColour},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.terminalColumns) + "x" + std::to_string(c.terminalRows) + " mode " +
                             std::to_string(c.mode);
    ScreenModel screen = BlankScreen(c.mode);
    const int columns = screen.mode.columns, rows = screen.mode.rows;
    Put(screen, 1, 1, "A", 0x0F);  // on the screen's black
    Put(screen, columns, rows, "Z", 0x1F);
    screen.cursorColumn = 2;
    screen.cursorRow = 3;
    screen.cursorStart = 6;
    screen.cursorEnd = 7;
    Terminal t(c.terminalColumns, c.terminalRows, c.depth);
    t.Draw(screen);
    const int width = t.renderer.PictureColumns();
    EXPECT_EQ(t.replica.At(c.left + 1, c.top + 1).glyph, U'A') << name;
    // The picture width divided by the screen columns is the width of a cell, so this is the first
    // terminal column of the last cell. With 100 columns in mode 1 it is 10 + 80 - 2 + 1 = 89.
    EXPECT_EQ(t.replica.At(c.left + width - (width / columns) + 1, c.top + rows).glyph, U'Z') << name;
    EXPECT_EQ(t.replica.cursorColumn, c.left + 1 + width / columns) << name;
    EXPECT_EQ(t.replica.cursorRow, c.top + 3) << name;
    // The margins in the black of the screen, whatever the terminal's own background.
    const std::uint32_t black = t.replica.At(c.left + 1, c.top + 1).background;
    EXPECT_NE(black, ReplicaCell::kDefault) << name;
    if (c.left > 0) {
      EXPECT_EQ(t.replica.At(c.left, c.top + 1).background, black) << name;
      EXPECT_EQ(t.replica.At(c.left + width + 1, c.top + rows).background, black) << name;
    }
    if (c.top > 0) {
      EXPECT_EQ(t.replica.At(c.left + 1, c.top).background, black) << name;
      EXPECT_EQ(t.replica.At(c.left + width, c.top + rows + 1).background, black) << name;
    }
    EXPECT_EQ(t.replica.At(1, 1).background == black, true) << name;
    // Without margins the far corner is the Z on blue, so the test also shows that black is not
    // simply found everywhere.
    EXPECT_EQ(t.replica.At(c.terminalColumns, c.terminalRows).background == black, c.left > 0 || c.top > 0) << name;
    // Terminal cells back to screen cells; the margins hold none.
    struct Hit {
      int terminalColumn, terminalRow, column, row;
      bool inside;
    };
    // The corners of the picture and one step beyond each side. Where there is no margin, the step
    // lands on column or row 0 or past the terminal, and must be refused just the same.
    const Hit hits[] = {{c.left + 1, c.top + 1, 1, 1, true},
                        {c.left + width, c.top + rows, columns, rows, true},
                        {c.left, c.top + 1, 0, 0, false},
                        {c.left + 1, c.top, 0, 0, false},
                        {c.left + width + 1, c.top + 1, 0, 0, false},
                        {c.left + 1, c.top + rows + 1, 0, 0, false}};
    for (const Hit& h : hits) {
      int column = 0, row = 0;
      EXPECT_EQ(t.renderer.ScreenCellAt(h.terminalColumn, h.terminalRow, column, row), h.inside)
          << name << " at " << h.terminalColumn << "," << h.terminalRow;
      if (h.inside) {
        EXPECT_EQ(column, h.column) << name;
        EXPECT_EQ(row, h.row) << name;
      }
    }
  }
}

TEST(RendererTest, CursorPositionShapeAndVisibility) {
  ScreenModel screen = BlankScreen();
  screen.cursorColumn = 12;
  screen.cursorRow = 7;
  screen.cursorStart = 6;
  screen.cursorEnd = 7;
  Terminal t;
  t.Draw(screen);
  EXPECT_TRUE(t.replica.cursorVisible);
  EXPECT_EQ(t.replica.cursorColumn, 12);
  EXPECT_EQ(t.replica.cursorRow, 7);
  EXPECT_EQ(t.replica.cursorShape, 3) << "underline";
  screen.cursorStart = 0;
  t.Draw(screen);
  EXPECT_EQ(t.replica.cursorShape, 1) << "block";
  screen.cursorStart = screen.cursorEnd = 32;
  t.Draw(screen);
  EXPECT_FALSE(t.replica.cursorVisible);
  // Drawing cells with a visible cursor puts it back where it belongs.
  screen.cursorStart = 6;
  t.Draw(screen);
  Put(screen, 70, 20, "moved", 7);
  t.Draw(screen);
  EXPECT_TRUE(t.replica.cursorVisible);
  EXPECT_EQ(t.replica.cursorColumn, 12);
  EXPECT_EQ(t.replica.cursorRow, 7);
}

TEST(RendererTest, TooSmallATerminalShowsANoticeUntilItGrows) {
  ScreenModel screen = BlankScreen(259);
  Put(screen, 1, 50, "bottom", 0x1F);
  screen.cursorStart = 6;
  screen.cursorEnd = 7;
  Terminal t(80, 24);
  t.Draw(screen);
  // The notice is 67 characters long, so in 80 columns it starts after (80 - 67) / 2 = 6 blanks,
  // on row 12 of 24.
  const std::string notice = "ansiscope needs a terminal of at least 80 x 50; this one is 80 x 24";
  const std::string row = t.replica.RowText(12);
  const std::size_t at = row.find(notice);
  ASSERT_NE(at, std::string::npos) << row;
  EXPECT_EQ(at, (80 - notice.size()) / 2);
  EXPECT_FALSE(t.replica.cursorVisible);
  EXPECT_EQ(t.Draw(screen), "") << "the notice is drawn once";
  // Another mode that does not fit either: the notice tells the new size.
  ScreenModel forty = BlankScreen(256);
  t.Draw(forty);
  EXPECT_NE(t.replica.RowText(12).find("at least 40 x 50; this one is 80 x 24"), std::string::npos)
      << t.replica.RowText(12);
  t.Draw(screen);
  EXPECT_NE(t.replica.RowText(12).find(notice), std::string::npos);
  int column, cellRow;
  // While the notice is up no terminal position belongs to a screen cell, so mouse reports cannot
  // hit the hidden picture.
  EXPECT_FALSE(t.renderer.ScreenCellAt(1, 1, column, cellRow));

  // The terminal grows: the whole picture comes back.
  Terminal grown(80, 50);
  t.renderer.Resize(80, 50);
  // The new replica is empty and knows nothing of earlier output. The pictures can match only if
  // Resize makes the renderer forget what it had drawn and send everything.
  t.replica = VtReplica(80, 50);
  t.Draw(screen);
  grown.Draw(screen);
  EXPECT_TRUE(LookAlike(t.replica, grown.replica, 80, 50));
  EXPECT_EQ(t.replica.RowText(50).substr(0, 6), "bottom");
  EXPECT_TRUE(t.replica.cursorVisible);
}

TEST(RendererTest, NoticeWrapsOnANarrowTerminal) {
  Terminal t(30, 10);
  t.Draw(BlankScreen());
  std::string text;
  int lines = 0;
  for (int row = 1; row <= 10; ++row) {
    std::string line = t.replica.RowText(row);
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::size_t last = line.find_last_not_of(' ');
    // The notice is plain ASCII, so byte offsets in the row equal columns. The difference is taken
    // from the larger side because both are unsigned.
    const std::size_t left = first, right = 30 - 1 - last;
    EXPECT_LE(left > right ? left - right : right - left, 1u) << "centred: '" << line << "'";
    // Joining the trimmed lines with single spaces gives the whole sentence back only if the
    // breaks fall between words.
    text += (text.empty() ? "" : " ") + line.substr(first, last - first + 1);
    ++lines;
  }
  EXPECT_EQ(text, "ansiscope needs a terminal of at least 80 x 25; this one is 30 x 10");
  // Lines of 29, 29 and 7 characters: the first ends after "of", the second after "is".
  EXPECT_EQ(lines, 3);
}

TEST(RendererTest, RowsWhoseBytesStayAreDrawnAgainWhenWhatShowsThemChanges) {
  // Unchanged rows are not looked at again, unless something besides their
  // bytes decides their cells: grey or colour, the blink switch, the pointer.
  struct Step {
    const char* name;
    void (*change)(ScreenModel&, int& pointerRow);
  };
  const Step steps[] = {
      {"the grey mode", [](ScreenModel& screen, int&) { screen.mode = TextModeFor(7); }},
      {"back to colour", [](ScreenModel& screen, int&) { screen.mode = TextModeFor(3); }},
      {"the blink switch off", [](ScreenModel& screen, int&) { screen.brightBackgrounds = true; }},
      {"the pointer onto row 9", [](ScreenModel&, int& pointerRow) { pointerRow = 9; }},
      {"the pointer onto row 3", [](ScreenModel&, int& pointerRow) { pointerRow = 3; }},
  };
  ScreenModel screen = BlankScreen();
  // The attributes run from 0x9D down to 0x85, so bit 7 is set on each row and the blink switch
  // affects them all, as do the grey mode and the pointer at column 5.
  for (int row = 1; row <= 25; ++row) Put(screen, 1, row, "Rows of every colour", static_cast<std::uint8_t>(0x9E - row));
  Terminal t;
  int pointerRow = 3;
  t.Draw(screen, kStart, true, 5, pointerRow);
  // The steps add up, each starting from the screen the one before left. The bytes of the screen
  // are never touched, so a renderer that compared only those would keep stale rows.
  for (const Step& step : steps) {
    step.change(screen, pointerRow);
    t.Draw(screen, kStart, true, 5, pointerRow);
    Terminal fresh;
    fresh.Draw(screen, kStart, true, 5, pointerRow);
    EXPECT_TRUE(LookAlike(t.replica, fresh.replica, 80, 25)) << "after " << step.name;
  }
}

TEST(RendererTest, EveryTerminalKindDrawsItsDiffsLikeAFreshDraw) {
  // Random frames, each drawn on top of the last; the terminal must look
  // like one that drew that frame from nothing.
  const ColourDepth depths[] = {ColourDepth::TrueColour, ColourDepth::Cube256, ColourDepth::Ansi16};
  for (ColourDepth depth : depths) {
    // The seed is fixed and restarts for each depth, so every depth sees the same frames and a
    // failing frame number can be reproduced. The generator's output is set by the standard, and
    // the plain remainder in pick avoids library distributions, whose results may differ between
    // implementations.
    std::mt19937 random(1234);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    ScreenModel screen = BlankScreen();
    // 80 x 50 is big enough for each mode picked below, so the notice for small terminals never
    // takes the place of the picture.
    Terminal t(80, 50, depth);
    TimePoint now = kStart;
    bool pointer = false;
    int pointerColumn = 1, pointerRow = 1;
    t.Draw(screen, now);
    for (int frame = 0; frame < 150; ++frame) {
      if (pick(25) == 0) screen.mode = TextModeFor(std::array{3, 1, 259, 7, 0}[pick(5)]);
      if (pick(20) == 0) screen.brightBackgrounds = !screen.brightBackgrounds;
      // A quarter of the frames change up to 400 cells, the others at most 11, so both
      // near-complete redraws and small diffs are covered.
      const int changes = pick(4) == 0 ? 400 : pick(12);
      for (int i = 0; i < changes; ++i) {
        const int column = 1 + pick(screen.mode.columns), row = 1 + pick(screen.mode.rows);
        screen.CharAt(column, row) = static_cast<std::uint8_t>(pick(256));
        // Mostly below 128, without bit 7; one in eight draws from the full range, which keeps
        // some blinking or bright-background cells in play.
        screen.AttrAt(column, row) = static_cast<std::uint8_t>(pick(8) == 0 ? pick(256) : pick(128));
      }
      screen.cursorColumn = 1 + pick(screen.mode.columns);
      screen.cursorRow = 1 + pick(screen.mode.rows);
      screen.cursorStart = pick(3) == 0 ? 32 : 6;
      screen.cursorEnd = 7;
      pointer = pick(3) != 0;
      pointerColumn = 1 + pick(screen.mode.columns);
      pointerRow = 1 + pick(screen.mode.rows);
      now += Milliseconds(pick(300));
      t.Draw(screen, now, pointer, pointerColumn, pointerRow);
      ASSERT_TRUE(t.replica.error().empty()) << t.replica.error();

      Terminal fresh(80, 50, depth);
      // The blink clock starts at the first frame; the fresh one starts with
      // the other's, and then draws everything from nothing.
      std::string out;
      // These bytes are thrown away: the call only starts the blink clock at kStart, so both
      // renderers are in the same phase at the time now. Invalidate then makes the next Draw erase
      // and send the full picture, which the untouched replica needs.
      fresh.renderer.Render(Frame{screen, false, 1, 1}, kStart, out);
      fresh.renderer.Invalidate();
      fresh.Draw(screen, now, pointer, pointerColumn, pointerRow);
      ASSERT_TRUE(LookAlike(t.replica, fresh.replica, 80, 50)) << "frame " << frame;
      EXPECT_EQ(t.replica.cursorVisible, !screen.CursorHidden());
      if (!screen.CursorHidden()) {
        // The row is simply the top margin plus the screen row. The column also depends on how
        // wide a cell is in the current mode, so it is compared with the fresh terminal instead.
        EXPECT_EQ(t.replica.cursorRow, t.renderer.PictureTop() + screen.cursorRow) << "frame " << frame;
        EXPECT_EQ(t.replica.cursorColumn, fresh.replica.cursorColumn) << "frame " << frame;
      }
    }
  }
}

}  // namespace
