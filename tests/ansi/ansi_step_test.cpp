#include "ansi/ansi_step.h"

#include <string>
#include <vector>

#include "ansi/ansi_colour_forms.h"
#include "ansi_run.h"
#include "support/scripted_console.h"

namespace {

using namespace std::string_literals;
using std::chrono::milliseconds;

class AnsiStepTest : public ScriptedConsoleTest {};

// Attribute bytes: background << 4 | foreground, 0x80 for blink.
constexpr std::uint8_t Attr(int fore, int back, bool blink = false) {
  return static_cast<std::uint8_t>((blink ? 0x80 : 0) | (back << 4) | fore);
}

struct ColourCase {
  std::string bytes;  // ends with the X whose attribute is checked
  std::uint8_t attribute;
};

TEST_F(AnsiStepTest, ColourSequences) {
  const std::vector<ColourCase> cases = {
      // The remembered foreground starts as black, so bright alone is dark grey.
      {"\x1b[1mX", Attr(8, 0)},
      {"\x1b[0mX", Attr(7, 0)},
      {"\x1b[0m\x1b[5mX", Attr(7, 0, true)},
      {"\x1b[0m\x1b[5m\x1b[1mX", Attr(15, 0)},
      {"\x1b[0m\x1b[1m\x1b[5mX", Attr(7, 0, true)},
      {"\x1b[0;1;33;44mX", Attr(14, 1)},
      {"\x1b[1;33;44mX", Attr(14, 1)},
      {"\x1b[0m\x1b[33;44mX", Attr(6, 1)},
      {"\x1b[1m\x1b[33;44mX", Attr(14, 1)},
      {"\x1b[1;33mX", Attr(14, 0)},
      {"\x1b[44m\x1b[1;33mX", Attr(14, 1)},
      {"\x1b[0;33mX", Attr(6, 0)},
      {"\x1b[0;44mX", Attr(7, 1)},
      {"\x1b[5;44mX", Attr(0, 1, true)},
      {"\x1b[0;33;5mX", Attr(7, 0)},
      {"\x1b[0;1mX", Attr(15, 0)},
      {"\x1b[0;1;33mX", Attr(14, 0)},
      {"\x1b[0;5;44mX", Attr(7, 1, true)},
      {"\x1b[5;31;42mX", Attr(4, 2, true)},
      {"\x1b[32;41mX", Attr(2, 4)},
      // Attribute numbers other than 1 and 5 only drop bright and blink.
      {"\x1b[1;36m\x1b[7mX", Attr(3, 0)},
      {"\x1b[1;36m\x1b[4mX", Attr(3, 0)},
      // Codes outside 30-37 and 40-47 leave their colour as it is.
      {"\x1b[0;32m\x1b[39mX", Attr(2, 0)},
      {"\x1b[0;32m\x1b[39m\x1b[1mX", Attr(2, 0)},
      {"\x1b[0;32m\x1b[49mX", Attr(2, 0)},
      // Each colour code goes where its value says, in any order.
      {"\x1b[44;33mX", Attr(6, 1)},
      {"\x1b[1;47;32mX", Attr(10, 7)},
      {"\x1b[0;1;44;33mX", Attr(14, 1)},
      {"\x1b[0;5;41;46mX", Attr(0, 3, true)},
      {"\x1b[0;1;31;32mX", Attr(10, 0)},
      // The first attribute number of a four-field sequence has no effect.
      {"\x1b[5;1;36;40mX", Attr(11, 0)},
      // Cut by a line end, the shape with its codes still resets and applies.
      {"\x1b[1;32m\x1b[0;32;\r\nX", Attr(7, 0)},
      {"\x1b[1;32m\x1b[1;32;4\r\nX", Attr(10, 0)},
      // A colour change stays for the following text and lines.
      {"\x1b[0;1;35m\r\nX", Attr(13, 0)},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    StartConsole();
    RunAnsi(c.bytes);
    const auto [column, row] = FindMarker('X');
    ASSERT_GT(column, 0) << ScreenDump();
    EXPECT_EQ(static_cast<int>(AttributeAt(column, row)), static_cast<int>(c.attribute));
  }
}

TEST_F(AnsiStepTest, ApplyAttributeMapsCodesAndNeverCombinesBrightAndBlink) {
  struct Case {
    int flag, fore, back;
    std::uint8_t before, after;
  };
  const std::vector<Case> cases = {
      {0, 30, 40, 0x7F, Attr(0, 0)},       {0, 31, 41, Attr(7, 0), Attr(4, 4)},
      {0, 32, 42, Attr(7, 0), Attr(2, 2)}, {0, 33, 43, Attr(7, 0), Attr(6, 6)},
      {0, 34, 44, Attr(7, 0), Attr(1, 1)}, {0, 35, 45, Attr(7, 0), Attr(5, 5)},
      {0, 36, 46, Attr(7, 0), Attr(3, 3)}, {0, 37, 47, Attr(7, 0), Attr(7, 7)},
      {1, 31, 40, Attr(7, 0), Attr(12, 0)}, {5, 31, 40, Attr(7, 0), Attr(4, 0, true)},
      {1, 31, 40, Attr(7, 0, true), Attr(12, 0)},
      // A code out of range leaves its colour and the blink bit alone.
      {1, 29, 40, Attr(3, 5, true), Attr(3, 0, true)}, {5, 38, 48, Attr(3, 5), Attr(3, 5)},
      {0, 0, 0, Attr(9, 2), Attr(9, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flag << ";" << c.fore << ";" << c.back);
    Screen().attribute = c.before;
    ApplyAttribute(c.flag, c.fore, c.back);
    EXPECT_EQ(static_cast<int>(CurrentAttribute()), static_cast<int>(c.after));
  }
}

struct CursorCase {
  std::string bytes;  // ends with the * whose cell is checked
  int column, row;
};

TEST_F(AnsiStepTest, CursorSequences) {
  const std::vector<CursorCase> cases = {
      {"\x1b[10;20H*", 20, 10},
      {"\x1b[10;20f*", 20, 10},
      {"\x1b[5;5H\x1b[10f*", 5, 5},
      {"\x1b[;12H*", 12, 1},
      {"\x1b[;7H*", 7, 1},
      {"\x1b[5;5H\x1b[0;0H*", 5, 5},
      {"\x1b[7H*", 1, 7},
      {"\x1b[12H*", 1, 12},
      {"\x1b[3;H*", 1, 3},
      {"\x1b[5;5H\x1b[3;f*", 1, 3},
      {"\x1b[12;h*", 1, 12},
      {"\x1b[4;9f*", 9, 4},
      {"\x1b[12;9H*", 9, 12},
      {"\x1b[2;34H*", 34, 2},
      {"\x1b[5;5H\x1b[H*", 1, 1},
      {"\x1b[5;5H\x1b(H*", 1, 1},  // the character after ESC is never examined
      {"\x1b[5;5H\x1b[A*", 5, 4},
      {"\x1b[5;5H\x1b[B*", 5, 6},
      {"\x1b[5;5H\x1b[C*", 6, 5},
      {"\x1b[5;5H\x1b[D*", 4, 5},
      {"\x1b[5;5H\x1b[3C*", 8, 5},
      {"\x1b[5;5H\x1b[12B*", 5, 17},
      {"\x1b[20;30H\x1b[15A*", 30, 5},
      {"\x1b[20;30H\x1b[25D*", 5, 20},
      // Moves and positions off the screen are ignored, not clamped.
      {"\x1b[3;1H\x1b[5A*", 1, 3},
      {"\x1b[3;1H\x1b[2A*", 1, 1},
      {"\x1b[5;75H\x1b[6C*", 75, 5},
      {"\x1b[5;75H\x1b[5C*", 80, 5},
      {"\x1b[5;3H\x1b[3D*", 3, 5},
      {"\x1b[20;3H\x1b[6B*", 3, 20},
      {"\x1b[20;3H\x1b[99B*", 3, 20},
      {"\x1b[5;5H\x1b[26;1H*", 5, 5},
      {"\x1b[5;5H\x1b[1;81H*", 5, 5},
      {"\x1b[5;5H\x1b[100D*", 5, 5},
      {"\x1b[5;5H\x1b[0A*", 5, 5},
      {"\x1b[5;5H\x1b[s\x1b[10;10H\x1b[u*", 5, 5},
      {"\x1b[u*", 1, 1},
      {"\x1b[5;5H\x1b[s\x1b[u\x1b[8;8H\x1b[u*", 5, 5},
      {"\x1b[5;80Hx*", 1, 6},
      // A line end inside a position keeps the numbers that were there; the
      // line end then moves on from the row it went to.
      {"\x1b[3;1H\x1b[;5\r\n*", 1, 2},
      {"\x1b[3;1H\x1b[1\r\n*", 1, 4},
      {"\x1b[9;1H\x1b[5;\r\n*", 1, 10},
      {"\x1b[9;1H\x1b[12;3\r\n*", 1, 10},
      {"\x1b[9;1H\x1b[1;3\r\n*", 1, 10},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    StartConsole();
    RunAnsi(c.bytes);
    EXPECT_EQ(FindMarker('*'), std::make_pair(c.column, c.row)) << ScreenDump();
  }
}

struct TextCase {
  std::string bytes;
  std::vector<std::string> rows;  // the first rows of the screen, trailing blanks dropped
};

std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

TEST_F(AnsiStepTest, WhatIsPrinted) {
  const std::vector<TextCase> cases = {
      // A shape that is not known takes only the characters it tested.
      {"\x1b[1;2;3;4;5m", {";5m"}},
      {"\x1b[1000D", {"D"}},
      {"\x1b[100D", {""}},
      {"\x1b[123Dxy", {"xy"}},
      {"\x1b[xyz", {"yz"}},
      {"\x1b[12x!", {"!"}},
      {"\x1b[12;x!?", {"?"}},
      {"\x1b[2;3;4x!?", {"?"}},
      {"\x1b[1;22;4xy!", {"y!"}},
      {"\x1b[1;22;44y!", {"!"}},
      {"ab\x1b", {"ab"}},
      {"ab\x1b[", {"ab"}},
      {"ab\x1b\r\ncd", {"ab", "cd"}},
      {"ab\x1b[1;3\r\ncd", {"ab", "cd"}},
      {"ab\x1b[0;1;33\r\ncd", {"ab", "cd"}},
      // Control characters other than BEL, BS, LF and CR are glyphs.
      {"a\tb\x0c" "c\x01\x7f\xdb", {"a\tb\x0c" "c\x01\x7f\xdb"}},
      {"ab\x08" "c", {"ac"}},
      {"\x08" "a", {"a"}},
      {"a\x07" "b", {"ab"}},
      // In a file with CR line ends an LF only moves down.
      {"ab\ncd\r\nef", {"ab", "  cd", "ef"}},
      {"ab\rc\r\nd", {"ab", "c", "d"}},
      {"ab\r\n\r\ncd", {"ab", "", "cd"}},
      // In one without, it ends the line.
      {"ab\ncd\n\nef", {"ab", "cd", "", "ef"}},
      {"ab\x1a" "cd", {"ab", ""}},
      {"abcdef\x1b[3D\x1b[K", {"abc"}},
      {"abc\x1b[2D\x1b[2J*", {"*", ""}},
      {"\x1b[MFabc\x0exyz", {"xyz"}},
      {"\x1b[MF" + std::string(300, 'a') + "\x0exyz", {"xyz"}},
      {"ab\x1b[MFabc\r\nxyz", {"ab", "xyz"}},
      {std::string(80, 'x') + "\r\nY", {std::string(80, 'x'), "", "Y"}},
      {std::string(81, 'x'), {std::string(80, 'x'), "x"}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    StartConsole();
    RunAnsi(c.bytes);
    std::vector<std::string> rows;
    for (std::size_t row = 1; row <= c.rows.size(); ++row) rows.push_back(Trimmed(ScreenRowText(static_cast<int>(row))));
    EXPECT_EQ(rows, c.rows) << ScreenDump();
  }
}

// A terminal's private-mode sequences are taken whole and do nothing, in
// the plain reading and the display's; every other shape is unchanged.
TEST_F(AnsiStepTest, PrivateModeSequencesAreTakenWhole) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;
    int bells;
  };
  const std::vector<Case> cases = {
      {"auto-wrap on", "\x1b[?7hAB", {"AB"}, 0},
      {"two in a row", "\x1b[?33h\x1b[?1049lAB", {"AB"}, 0},
      {"greater-than mark with fields", "\x1b[>1;2cAB", {"AB"}, 0},
      {"less-than mark", "\x1b[<5mAB", {"AB"}, 0},
      {"intermediate bytes before the final", "\x1b[?1 $pAB", {"AB"}, 0},
      {"final right after the mark", "\x1b[?hAB", {"AB"}, 0},
      {"one final only", "\x1b[?7hhAB", {"hAB"}, 0},
      {"bell ends it and rings once", "\x1b[?1\x07" "AB", {"AB"}, 1},
      {"end of file", "\x1b[?12", {""}, 0},
      {"mark at the end of file", "\x1b[?", {""}, 0},
      {"ctrl-z ends the file", "\x1b[?12\x1a" "AB", {""}, 0},
      {"CR LF ends it at the line end", "ab\x1b[?7\r\ncd", {"ab", "cd"}, 0},
      {"LF ends it and moves down", "ab\x1b[?7\ncd\r\n", {"ab", "  cd"}, 0},
      {"ESC ends it and starts a sequence", "\x1b[?7\x1b[3CAB", {"   AB"}, 0},
      {"DEL ends it and is a glyph", "\x1b[?7\x7f" "AB", {"\x7f" "AB"}, 0},
      {"high byte ends it and is a glyph", "\x1b[?7\xdb" "AB", {"\xdb" "AB"}, 0},
      {"other mark takes nothing more", "\x1b[!7hAB", {"7hAB"}, 0},
      {"five fields", "\x1b[1;2;3;4;5m", {";5m"}, 0},
      {"four-digit move", "\x1b[1000D", {"D"}, 0},
      {"mode with two digits", "\x1b[=13h", {"h"}, 0},
  };
  for (const Case& c : cases) {
    for (const bool fast : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fast ? ", display's reading" : ", plain reading"));
      StartConsole();
      host.bells = 0;
      AnsiState state;
      if (fast) {
        RunAnsiFast(c.bytes, state);
      } else {
        RunAnsi(c.bytes, state);
      }
      std::vector<std::string> rows;
      for (std::size_t row = 1; row <= c.rows.size(); ++row) rows.push_back(Trimmed(ScreenRowText(static_cast<int>(row))));
      EXPECT_EQ(rows, c.rows) << ScreenDump();
      EXPECT_EQ(host.bells, c.bells);
    }
  }
}

TEST_F(AnsiStepTest, BellRingsWithoutMoving) {
  RunAnsi("a\x07\x07" "b");
  EXPECT_EQ(host.bells, 2);
  EXPECT_EQ(ScreenText(1, 1, 3), "ab ");
}

TEST_F(AnsiStepTest, ClearingUsesTheCurrentColours) {
  RunAnsi("abc\x1b[0;44m\x1b[2J\x1b[5;5Hd\x1b[1D\x1b[K");
  EXPECT_EQ(Trimmed(ScreenRowText(5)), "");
  EXPECT_EQ(BackgroundRow(1), std::string(80, '1'));
  EXPECT_EQ(BackgroundRow(5), std::string(80, '1'));
  EXPECT_EQ(ForegroundRow(25), std::string(80, '7'));
}

TEST_F(AnsiStepTest, BottomRightCellScrollsTheScreen) {
  RunAnsi("top\x1b[25;80HZ\x1b[1;1H*");
  EXPECT_EQ(CharacterAt(80, 24), 'Z');
  EXPECT_EQ(Trimmed(ScreenRowText(25)), "");
  EXPECT_EQ(FindMarker('*'), std::make_pair(1, 1));
  EXPECT_EQ(Trimmed(ScreenRowText(1)), "*");  // "top" scrolled away
}

TEST_F(AnsiStepTest, TextModeSequences) {
  struct Case {
    std::string bytes;
    int mode;
    std::string firstRow;
  };
  const std::vector<Case> cases = {
      {"abc\x1b[=0hX", 0, "X"},   {"abc\x1b[=1hX", 1, "X"},   {"abc\x1b[=2hX", 7, "X"},
      {"abc\x1b[=3hX", 3, "X"},   {"abc\x1b[=4hX", 256, "X"}, {"abc\x1b[=5lX", 256, "X"},
      {"abc\x1b[=6hX", 256, "X"}, {"abc\x1b[=7hX", 3, "abcX"}, {"abc\x1b[=13hX", 1, "hX"},
      {"abc\x1b[=\r\nX", 3, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    StartConsole();
    RunAnsi(c.bytes);
    EXPECT_EQ(CurrentMode(), c.mode);
    EXPECT_EQ(Trimmed(ScreenRowText(1)), c.firstRow);
  }
}

// A mode switch resets the console's colours but not the remembered codes
// or the saved position.
TEST_F(AnsiStepTest, ModeSwitchKeepsRememberedCodesAndSavedPosition) {
  RunAnsi("\x1b[0;42m\x1b[1;32m\x1b[3;4H\x1b[s\x1b[=3hA\x1b[1mB\x1b[u*");
  EXPECT_EQ(AttributeAt(1, 1), Attr(7, 0));
  EXPECT_EQ(AttributeAt(2, 1), Attr(10, 2));
  EXPECT_EQ(FindMarker('*'), std::make_pair(4, 3));
}

TEST_F(AnsiStepTest, FortyColumnModeLimitsMoves) {
  RunAnsi("\x1b[=1h\x1b[5;40H\x1b[1C\x1b[5;41H*");
  EXPECT_EQ(ScreenColumns(), 40);
  EXPECT_EQ(FindMarker('*'), std::make_pair(40, 5));
}

TEST_F(AnsiStepTest, MusicTextCollection) {
  struct Case {
    std::string bytes;
    std::string music;
  };
  const std::vector<Case> cases = {
      {"\x1b[MFT120L8CDE\x0e", "T120L8CDE"},
      {"\x1b[MBT120 O3 C\x0erest", "T120 O3 C"},
      {"\x1b[MF\x0e", ""},
      {"\x1b[MF" + std::string(254, 'c') + "xyz\x0e", std::string(254, 'c') + "x"},
      {"\x1b[MF\x1b[1m\x0e", "\x1b[1m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    StartConsole();
    AnsiState state;
    state.MusicText = "left over";
    RunAnsi(c.bytes, state);
    EXPECT_EQ(state.MusicText, c.music);
  }
}

// A tune plays when its Ctrl-N comes; one cut off by the end of its line
// or of the file is dropped unplayed, and the text after it is shown.
TEST_F(AnsiStepTest, OnlyCompleteTunesPlay) {
  struct Case {
    std::string bytes;
    bool plays;
    std::string secondRow;
  };
  const std::vector<Case> cases = {
      {"\x1b[MFT120L4C\x0e\r\nnext", true, "next"},
      {"\x1b[MBT120L4CDE\x0e" "after\r\n", true, ""},
      {"\x1b[MFT120L4C\r\nnext", false, "next"},
      {"\x1b[MFT120L4C\nnext", false, "next"},
      {"\x1b[MFT120L4C\x1a\x0e", false, ""},
      {"\x1b[MFT120L4C", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    StartConsole();
    host.tones.clear();
    const milliseconds start = host.Elapsed();
    RunAnsi(c.bytes);
    EXPECT_EQ(!host.tones.empty(), c.plays);
    EXPECT_EQ(host.Elapsed() > start, c.plays);
    EXPECT_EQ(Trimmed(ScreenRowText(2)), c.secondRow);
  }
}

// Ten characters at 10 ms: the waits come before the 2nd, 4th, ... 10th.
TEST_F(AnsiStepTest, PrintDelayBeforeEverySecondItem) {
  AnsiState state;
  state.PrintDelay = 10;
  AnsiReader file;
  const std::string bytes = "0123456789";
  file.OpenMemory(bytes);
  std::vector<long> elapsed;
  bool ended = false;
  for (int step = 0; step < 11 && !ended; ++step) {
    ended = AnsiStep(file, state);
    elapsed.push_back(static_cast<long>(host.Elapsed().count()));
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(elapsed, (std::vector<long>{0, 10, 10, 20, 20, 30, 30, 40, 40, 50}));
  EXPECT_EQ(state.PrintCount, 10u);
}

TEST_F(AnsiStepTest, PacingCountsEmptyLinesButNotSequences) {
  struct Case {
    std::string bytes;
    std::uint32_t printed;
  };
  const std::vector<Case> cases = {
      {"", 1},
      {"ab\r\ncd", 4},
      {"ab\r\n\r\n\r\ncd", 6},
      {"a\x1b[1m\x1b[1mb\x1b[1mc", 3},
      {"\x1b[1m\r\n", 0},
      {"\x1b[1m\r\n\r\n", 1},
      {"\x1b[MFxyz\x0e" "d", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    StartConsole();
    const milliseconds start = host.Elapsed();
    AnsiState state;
    state.PrintDelay = 10;
    RunAnsi(c.bytes, state);
    EXPECT_EQ(state.PrintCount, c.printed);
    EXPECT_EQ(host.Elapsed() - start, milliseconds(10 * (c.printed / 2)));
  }
}

TEST_F(AnsiStepTest, StepResultAndLineEnds) {
  struct Case {
    std::string bytes;
    std::size_t steps;
    int cursorRow;  // after the end
  };
  const std::vector<Case> cases = {
      {"", 1, 2},          {"abc", 3, 2},          {"abc\r\n", 3, 2},     {"ab\r\ncd", 4, 3},
      {"ab\r\n\r\n", 3, 3}, {"\x1a" "abc", 1, 2}, {"\x1b[1m", 1, 2},     {"\x1b[5;5H", 1, 6},
      {"\x1b[MFab", 1, 2},  {"ab\ncd", 4, 3},       {"ab\x1b[1;2", 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    StartConsole();
    EXPECT_EQ(RunAnsi(c.bytes), c.steps);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), c.cursorRow);
  }
}

}  // namespace
