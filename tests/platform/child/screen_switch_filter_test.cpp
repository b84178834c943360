// The child's bytes on their way to the terminal: every form of screen
// switch that a terminal would carry out is taken out (and said),
// everything else passes as it came, also when a sequence is cut between
// two reads. libvterm, which reads sequences as a terminal does, stands in
// for the user's terminal: on its alternate screen, as under the program,
// what passes never takes it off that screen.
#include "platform/child/screen_switch_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/child/child_screen.h"

namespace {

struct Row {
  const char* name;
  std::vector<std::string> reads;  // the bytes as they come, read by read
  std::string passed;
  bool switched;
};

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(ScreenSwitchFilter, TakesOutEveryFormOfScreenSwitchAndPassesTheRest) {
  const Row rows[] = {
      {"plain text and colours pass", {"ab\x1b[1;31mcd\x1b[0m\r\n"}, "ab\x1b[1;31mcd\x1b[0m\r\n", false},
      {"1049 set is taken out", {"a\x1b[?1049hb"}, "ab", true},
      {"1049 reset is taken out", {"a\x1b[?1049lb"}, "ab", true},
      {"47 and 1047 too", {"\x1b[?47h\x1b[?1047l"}, "", true},
      {"other modes of the same sequence stay", {"\x1b[?1049;25;1000h"}, "\x1b[?25;1000h", true},
      {"other private modes pass", {"\x1b[?25l\x1b[?1h\x1b[?2004h\x1b[?7l"}, "\x1b[?25l\x1b[?1h\x1b[?2004h\x1b[?7l", false},
      {"a public mode 47 is no screen switch", {"\x1b[47h"}, "\x1b[47h", false},
      {"1049 as a prefix of another number is not it", {"\x1b[?10490h"}, "\x1b[?10490h", false},
      {"cut inside the sequence", {"x\x1b[?10", "49hy"}, "xy", true},
      {"cut right after the escape", {"x\x1b", "[?1049ly"}, "xy", true},
      {"cut just before the final", {"\x1b[?1049", "h"}, "", true},
      {"escapes that are no sequences", {"\x1b" "7\x1b" "8\x1b(0\x1b(B\x1b" "="}, "\x1b" "7\x1b" "8\x1b(0\x1b(B\x1b" "=", false},
      {"a title ended by BEL and by ST", {"\x1b]0;title\x07\x1b]2;other\x1b\\"}, "\x1b]0;title\x07\x1b]2;other\x1b\\", false},
      {"UTF-8 passes, U+00A9 among it", {"caf\xc3\xa9 \xe2\x96\x88 \xc2\xa9"}, "caf\xc3\xa9 \xe2\x96\x88 \xc2\xa9", false},
      {"a leading zero", {"\x1b[?01049l"}, "", true},
      {"many leading zeros", {"\x1b[?000000047l"}, "", true},
      {"a backspace inside is carried out", {"\x1b[?1049\bl"}, "\b", true},
      {"a line feed between the digits", {"\x1b[?10\n49l"}, "\n", true},
      {"a list past 64 bytes", {"\x1b[?" + Repeat("1;", 40) + "1049l"}, "\x1b[?" + Repeat("1;", 39) + "1l", true},
      {"a list longer than any real one is dropped whole", {"\x1b[?" + Repeat("1;", 600) + "1049l"}, "", true},
      {"a long list cut across reads", {"\x1b[?" + Repeat("1;", 20), Repeat("1;", 20) + "1047l"},
       "\x1b[?" + Repeat("1;", 39) + "1l", true},
      {"a sub-parameter after the mode", {"\x1b[?25;1047:1;7h"}, "\x1b[?25;7h", true},
      {"save and restore of the screen mode", {"\x1b[?1049s\x1b[?25;1049r"}, "\x1b[?25r", true},
      {"a number that wraps to 1049 in 32 bits", {"\x1b[?4294968345l"}, "", true},
      {"a second marker", {"\x1b[??1049l"}, "", true},
      {"an intermediate", {"\x1b[?1049 l"}, "", true},
      {"the UTF-8 form of CSI", {"\xc2\x9b?1049l"}, "", true},
      {"the UTF-8 form of CSI cut between its bytes", {"a\xc2", "\x9b?47hb"}, "ab", true},
      {"CAN cancels the sequence", {"\x1b[?1049\x18l"}, "\x18l", false},
      {"SUB cancels the sequence", {"\x1b[?10\x1a" "49l"}, "\x1a" "49l", false},
      {"an escape starts over", {"\x1b[?1\x1b[?1049h"}, "", true},
      {"an escape inside a title starts a sequence", {"\x1b]0;a\x1b[?1049l"}, "\x1b]0;a", true},
      {"the UTF-8 form of CSI inside a title", {"\x1b]0;a\xc2\x9b?1049lb"}, "\x1b]0;ab", true},
      {"a byte above ASCII breaks the sequence off", {"\x1b[?1049\xc3\xa9"}, "\xc3\xa9", false},
      {"the encoding stays UTF-8", {"\x1b%@\x1b%G"}, "\x1b%G", false},
  };
  for (const Row& row : rows) {
    ScreenSwitchFilter filter(80);
    std::string passed;
    bool switched = false;
    for (const std::string& read : row.reads) switched = filter.Feed(read, passed) || switched;
    EXPECT_EQ(passed, row.passed) << row.name;
    EXPECT_EQ(switched, row.switched) << row.name;
    EXPECT_TRUE(filter.AtGround()) << row.name;
    ChildScreen terminal(80, 25);
    terminal.Feed("\x1b[?1049h");
    terminal.Feed(passed);
    EXPECT_TRUE(terminal.altScreen()) << row.name << ": the terminal left its alternate screen";
  }
}

std::string Describe(const ChildModes& m) {
  return "region " + std::to_string(m.regionTop) + "-" + std::to_string(m.regionBottom) +
         (m.origin ? " origin" : "") + (m.autowrap ? " autowrap" : "") + (m.cursorKeys ? " cursor-keys" : "") +
         (m.keypad ? " keypad" : "") + " mouse " + std::to_string(m.mouse) + "/" + std::to_string(m.mouseEncoding);
}

// A full reset: everything it does but leave the alternate screen.
TEST(ScreenSwitchFilter, AFullResetKeepsTheAlternateScreenAndDoesTheRest) {
  const std::string before =
      "\x1b[?1049h\x1b[3g\x1b[5;20r\x1b[?6h\x1b[?1h\x1b=\x1b[?1002h\x1b[?1006h\x1b[?7l\x1b[?25l\x1b[1;31mtext";
  ScreenSwitchFilter filter(80);
  std::string passed;
  EXPECT_TRUE(filter.Feed("\x1b" "c", passed));
  ChildScreen filtered(80, 25), reset(80, 25);
  filtered.Feed(before + passed);
  reset.Feed(before + "\x1b" "c");
  EXPECT_TRUE(filtered.altScreen());
  std::string difference;
  EXPECT_TRUE(filtered.SameAs(reset, difference)) << difference;
  // Every mode as a fresh terminal has it.
  filtered.NoteModes();
  reset.NoteModes();
  EXPECT_EQ(Describe(filtered.modes()), Describe(ChildModes{}));
  EXPECT_EQ(Describe(reset.modes()), Describe(ChildModes{})) << "libvterm's own reset, as the child's screen";
  // The tab stops and the pen are a reset's as well.
  filtered.Feed("\tx\x1b[30Gy");
  reset.Feed("\tx\x1b[30Gy");
  EXPECT_TRUE(filtered.SameAs(reset, difference)) << "after a tab: " << difference;
  EXPECT_EQ(filtered.TextAt(9, 1), "x");
}

TEST(ScreenSwitchFilter, ASequenceWithoutEndIsHeldByItsStateAlone) {
  // Past a few hundred bytes only the state is kept, and at its end the
  // sequence is dropped whole.
  ScreenSwitchFilter filter(80);
  std::string passed;
  const std::string endless = Repeat("1;", 1 << 16);
  EXPECT_FALSE(filter.Feed("\x1b[?" + endless, passed));
  EXPECT_FALSE(filter.AtGround());
  EXPECT_TRUE(filter.Feed(endless + "1049l" "after", passed));
  EXPECT_EQ(passed, "after");
}

}  // namespace
