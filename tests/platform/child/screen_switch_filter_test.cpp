// The child's bytes on their way to the terminal: the switches of screen
// are taken out (and said), everything else passes as it came, also when a
// sequence is cut between two reads.
#include "platform/child/screen_switch_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Row {
  const char* name;
  std::vector<std::string> reads;  // the bytes as they come, read by read
  std::string passed;
  bool switched;
  bool autowrap;
};

TEST(ScreenSwitchFilter, TakesOutScreenSwitchesOnlyAndNotesAutowrap) {
  const Row rows[] = {
      {"plain text and colours pass", {"ab\x1b[1;31mcd\x1b[0m\r\n"}, "ab\x1b[1;31mcd\x1b[0m\r\n", false, true},
      {"1049 set is taken out", {"a\x1b[?1049hb"}, "ab", true, true},
      {"1049 reset is taken out", {"a\x1b[?1049lb"}, "ab", true, true},
      {"47 and 1047 too", {"\x1b[?47h\x1b[?1047l"}, "", true, true},
      {"other modes of the same sequence stay", {"\x1b[?1049;25;1000h"}, "\x1b[?25;1000h", true, true},
      {"other private modes pass", {"\x1b[?25l\x1b[?1h\x1b[?2004h"}, "\x1b[?25l\x1b[?1h\x1b[?2004h", false, true},
      {"a public mode 47 is no screen switch", {"\x1b[47h"}, "\x1b[47h", false, true},
      {"1049 as a prefix of another number is not it", {"\x1b[?10490h"}, "\x1b[?10490h", false, true},
      {"cut inside the sequence", {"x\x1b[?10", "49hy"}, "xy", true, true},
      {"cut right after the escape", {"x\x1b", "[?1049ly"}, "xy", true, true},
      {"cut just before the final", {"\x1b[?1049", "h"}, "", true, true},
      {"autowrap off is passed and noted", {"\x1b[?7l"}, "\x1b[?7l", false, false},
      {"autowrap on again", {"\x1b[?7l", "\x1b[?7h"}, "\x1b[?7l\x1b[?7h", false, true},
      {"an escape that is no sequence", {"\x1b" "7\x1b" "8\x1b]0;title\x07"}, "\x1b" "7\x1b" "8\x1b]0;title\x07", false, true},
      {"a very long sequence passes whole", {"\x1b[?" + std::string(100, '1') + "h"}, "\x1b[?" + std::string(100, '1') + "h", false, true},
      {"an escape cuts a sequence short", {"\x1b[?1\x1b[?1049h"}, "\x1b[?1", true, true},
      {"UTF-8 passes", {"caf\xc3\xa9 \xe2\x96\x88"}, "caf\xc3\xa9 \xe2\x96\x88", false, true},
  };
  for (const Row& row : rows) {
    ScreenSwitchFilter filter;
    std::string passed;
    bool switched = false;
    for (const std::string& read : row.reads) switched = filter.Feed(read, passed) || switched;
    EXPECT_EQ(passed, row.passed) << row.name;
    EXPECT_EQ(switched, row.switched) << row.name;
    EXPECT_EQ(filter.autowrap(), row.autowrap) << row.name;
  }
}

}  // namespace
