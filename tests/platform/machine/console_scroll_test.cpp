// Scrolling the whole screen keeps its rows aside until someone looks. Long
// random sessions of writing, line feeds, wraps, moves, clears and direct
// writes into the cell memory, in every screen size and on canvases wider
// than the PC's screen (up to the widest, 512 x 50), are compared with a
// model of the console's rules that moves every row at every scroll: at
// rare looks (after hundreds of scrolls, so the rows kept aside wrap around
// their area many times) and at frequent ones, through Screen() and
// through VideoCells().
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "support/scripted_console.h"

namespace {

// The console's rules for a window that is the whole screen, the plain way.
class ScreenRules {
 public:
  explicit ScreenRules(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(2 * static_cast<std::size_t>(std::max(kColourMemoryCells, columns * rows))) {
    for (std::size_t i = 0; i < cells_.size(); i += 2) {
      cells_[i] = ' ';
      cells_[i + 1] = 7;
    }
  }
  void Put(std::uint8_t c, std::uint8_t attribute) {
    switch (c) {
      case 7: return;
      case 8:
        if (column_ > 1) --column_;
        return;
      case 10: LineFeed(attribute); return;
      case 13: column_ = 1; return;
      default: break;
    }
    Cell(column_, row_)[0] = c;
    Cell(column_, row_)[1] = attribute;
    if (++column_ > columns_) {
      column_ = 1;
      LineFeed(attribute);
    }
  }
  void Goto(int column, int row) {
    if (column >= 1 && row >= 1 && column <= columns_ && row <= rows_) {
      column_ = column;
      row_ = row;
    }
  }
  void ClearToLineEnd(std::uint8_t attribute) {
    for (int column = column_; column <= columns_; ++column) Blank(column, row_, attribute);
  }
  void Clear(std::uint8_t attribute) {
    for (int row = 1; row <= rows_; ++row) {
      for (int column = 1; column <= columns_; ++column) Blank(column, row, attribute);
    }
    column_ = row_ = 1;
  }
  std::vector<std::uint8_t>& Memory() { return cells_; }
  int Column() const { return column_; }
  int Row() const { return row_; }

 private:
  std::uint8_t* Cell(int column, int row) { return &cells_[2 * static_cast<std::size_t>((row - 1) * columns_ + column - 1)]; }
  void Blank(int column, int row, std::uint8_t attribute) {
    Cell(column, row)[0] = ' ';
    Cell(column, row)[1] = attribute;
  }
  void LineFeed(std::uint8_t attribute) {
    if (row_ < rows_) {
      ++row_;
      return;
    }
    for (int row = 1; row < rows_; ++row) std::memcpy(Cell(1, row), Cell(1, row + 1), 2 * static_cast<std::size_t>(columns_));
    for (int column = 1; column <= columns_; ++column) Blank(column, rows_, attribute);
  }

  int columns_, rows_;
  int column_ = 1, row_ = 1;
  std::vector<std::uint8_t> cells_;
};

class ConsoleScrollTest : public ScriptedConsoleTest {};

constexpr bool kControlsEnd[256] = {false, false, false, false, false, false, false, true, true, false, true,
                                    false, false, true};

// The first cell where the console and the rules differ, or "".
std::string Compare(const std::uint8_t* console, ScreenRules& rules) {
  for (std::size_t i = 0; i < rules.Memory().size(); ++i) {
    if (console[i] != rules.Memory()[i]) {
      return "cell " + std::to_string(i / 2) + (i % 2 == 0 ? " character " : " attribute ") +
             std::to_string(console[i]) + ", the rules say " + std::to_string(rules.Memory()[i]);
    }
  }
  if (CursorColumn() != rules.Column() || CursorRow() != rules.Row()) {
    return "cursor at " + std::to_string(CursorColumn()) + "," + std::to_string(CursorRow()) + ", the rules say " +
           std::to_string(rules.Column()) + "," + std::to_string(rules.Row());
  }
  return "";
}

// The screens to try: the PC's, and canvases of other widths in its modes.
struct Size {
  int mode;
  int canvasColumns;  // of the 80-column modes
};

std::string Name(const Size& screen) {
  return "mode " + std::to_string(screen.mode) + " on a canvas of " + std::to_string(screen.canvasColumns);
}

// One random session on `screen`; `lookEvery` is how many operations lie
// between two looks on average.
void Session(const Size& screen, std::uint32_t seed, int operations, int lookEvery) {
  const int mode = screen.mode;
  SetCanvasColumns(screen.canvasColumns);
  SetTextMode(mode);
  ScreenRules rules(ScreenColumns(), ScreenRows());
  std::mt19937 random(seed);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int scrolls = 0;
  for (int op = 0; op < operations; ++op) {
    const int kind = pick(100);
    if (kind < 40) {
      // A line of glyphs, written as the interpreter writes them: a run a
      // row at a time, then a line end.
      std::string line(static_cast<std::size_t>(1 + pick(2 * ScreenColumns())), 'a');
      for (char& c : line) c = static_cast<char>(32 + pick(224));
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
      for (std::size_t at = 0; at < line.size();) {
        const std::size_t written = WriteGlyphRun(bytes + at, line.size() - at, kControlsEnd);
        for (std::size_t i = 0; i < written; ++i) rules.Put(bytes[at + i], CurrentAttribute());
        at += written;
      }
      WriteText("\r\n");
      rules.Put(13, CurrentAttribute());
      rules.Put(10, CurrentAttribute());
      ++scrolls;
    } else if (kind < 60) {
      const std::uint8_t c = static_cast<std::uint8_t>("\n\n\r\x08\x07xy\t"[pick(8)]);
      WriteChar(c);
      rules.Put(c, CurrentAttribute());
    } else if (kind < 70) {
      SetBackground(pick(8));
      SetForeground(pick(32));
    } else if (kind < 78) {
      const int column = pick(ScreenColumns() + 2), row = pick(ScreenRows() + 2);
      GotoCell(column, row);
      rules.Goto(column, row);
    } else if (kind < 84) {
      ClearToLineEnd();
      rules.ClearToLineEnd(CurrentAttribute());
    } else if (kind < 85) {
      ClearScreen();
      rules.Clear(CurrentAttribute());
    } else if (kind < 86) {
      // The mode again: the whole memory blank, the cursor home.
      SetTextMode(mode);
      rules = ScreenRules(ScreenColumns(), ScreenRows());
    } else if (kind < 88) {
      // A direct write into the memory, on the screen or past it.
      const std::size_t at = static_cast<std::size_t>(pick(2 * kColourMemoryCells));
      const std::uint8_t value = static_cast<std::uint8_t>(pick(256));
      VideoCells()[at] = value;
      rules.Memory()[at] = value;
    }
    if (pick(lookEvery) == 0 || op + 1 == operations) {
      const bool throughScreen = pick(2) == 0;
      const std::string difference =
          Compare(throughScreen ? Screen().cells.data() : VideoCells(), rules);
      ASSERT_EQ(difference, "") << Name(screen) << ", operation " << op << ", after " << scrolls
                                << " line ends, looking through " << (throughScreen ? "Screen()" : "VideoCells()");
    }
  }
}

constexpr Size kSizes[] = {{3, 80}, {259, 80}, {1, 80}, {256, 80}, {3, 132}, {259, kMostColumns}, {3, 1}, {1, 132}};

TEST_F(ConsoleScrollTest, ScrollingMatchesTheRulesInEveryScreenSize) {
  for (const Size& screen : kSizes) {
    for (const int lookEvery : {1, 7, 500, 5000}) {
      SCOPED_TRACE(Name(screen) + ", a look every " + std::to_string(lookEvery));
      Session(screen, static_cast<std::uint32_t>(screen.mode * 31 + screen.canvasColumns + lookEvery), 4000,
              lookEvery);
      if (HasFailure()) return;
    }
  }
}

// The canvas's width holds for the 80-column modes only, and the PC's
// screen is back for the modes set once it is 80 again.
TEST_F(ConsoleScrollTest, TheCanvasWidthIsThatOfTheEightyColumnModes) {
  struct Case {
    int canvasColumns, mode, columns, rows;
  };
  const Case cases[] = {{132, 3, 132, 25}, {kMostColumns, 259, kMostColumns, 50}, {132, 1, 40, 25},
                        {132, 7, 132, 25}, {0, 3, 80, 25},  {kMostColumns + 1, 3, 80, 25}, {80, 3, 80, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.canvasColumns) + " in mode " + std::to_string(c.mode));
    SetCanvasColumns(c.canvasColumns);
    SetTextMode(c.mode);
    EXPECT_EQ(ScreenColumns(), c.columns);
    EXPECT_EQ(ScreenRows(), c.rows);
    EXPECT_EQ(Screen().windowRight, c.columns);
  }
  SetCanvasColumns(200);
  StartConsole();
  EXPECT_EQ(ScreenColumns(), 80) << "a new start is the PC's screen";
}

// However many rows scroll between two looks (the rows kept aside move
// back to the start of their area now and then, at a count that depends on
// the screen's size), the look finds every row where the rules put it.
TEST_F(ConsoleScrollTest, AnyNumberOfScrollsBetweenTwoLooks) {
  for (const Size& screen : {Size{3, 80}, Size{259, 80}, Size{1, 80}, Size{3, 132}, Size{259, kMostColumns}}) {
    const int mode = screen.mode;
    SetCanvasColumns(screen.canvasColumns);
    SetTextMode(mode);
    ScreenRules rules(ScreenColumns(), ScreenRows());
    const int longest = 2 * 65536 / (2 * ScreenColumns()) + 2 * ScreenRows();
    int line = 0;
    for (int between = 1; between <= longest; between += between < 60 ? 1 : 1 + between % 7) {
      for (int i = 0; i < between; ++i, ++line) {
        SetBackground(line % 8);
        const std::string text = std::to_string(line) + std::string(static_cast<std::size_t>(line % 3), '\xdb');
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        const std::size_t written = WriteGlyphRun(bytes, text.size(), kControlsEnd);
        ASSERT_EQ(written, text.size());
        for (std::size_t at = 0; at < written; ++at) rules.Put(bytes[at], CurrentAttribute());
        WriteText("\r\n");
        rules.Put(13, CurrentAttribute());
        rules.Put(10, CurrentAttribute());
      }
      ASSERT_EQ(Compare(Screen().cells.data(), rules), "") << Name(screen) << ", " << between << " line ends";
    }
  }
}

// A window smaller than the screen scrolls only its own rows; the rows a
// whole-screen scroll kept aside are back before the window is set.
TEST_F(ConsoleScrollTest, AWindowAfterKeptScrollsScrollsOnlyItself) {
  for (int row = 1; row <= 40; ++row) WriteText("row " + std::to_string(row) + "\r\n");
  SetWindow(11, 6, 30, 8);
  for (int line = 0; line < 5; ++line) WriteText("window\r\n");
  EXPECT_EQ(ScreenText(1, 1, 6), "row 17");
  EXPECT_EQ(ScreenText(5, 1, 6), "row 21");
  EXPECT_EQ(ScreenText(6, 1, 10), "row 22    ");
  EXPECT_EQ(ScreenText(7, 11, 16), "window");
  EXPECT_EQ(ScreenText(8, 11, 16), "      ");
  EXPECT_EQ(ScreenText(24, 1, 6), "row 40");
}

// The host is handed the picture as it stands: the rows kept aside are in
// place in the frame the pump presents.
class FrameKeepingHost : public ScriptedHost {
 public:
  void Present(const Frame& frame) override {
    ScriptedHost::Present(frame);
    shown = frame.screen;
  }
  ScreenModel shown;
};

TEST_F(ConsoleScrollTest, TheHostSeesScrolledRowsInPlace) {
  FrameKeepingHost keeping;
  InstallHost(&keeping);
  StartConsole();
  for (int row = 1; row <= 100; ++row) WriteText("line " + std::to_string(row) + "\r\n");
  PresentNow();
  std::string bottom;
  for (int column = 1; column <= 8; ++column) bottom += static_cast<char>(keeping.shown.CharAt(column, 24));
  EXPECT_EQ(bottom, "line 100");
  EXPECT_EQ(keeping.shown.CharAt(1, 25), ' ');
  InstallHost(&host);
  StartConsole();
}

}  // namespace
