// The child's screen as libvterm keeps it, drawn again whole: a second
// screen that is given only the redraw, over whatever it showed before,
// must show the same in every cell, attribute and colour, with the cursor
// in the same place.
#include "platform/child/child_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Row {
  const char* name;
  std::string bytes;
};

TEST(ChildScreen, ARedrawShowsTheSameScreenOverAnyOther) {
  const Row rows[] = {
      {"plain lines", "first line\r\nsecond line\r\n$ "},
      {"colours of every form",
       "\x1b[31mred\x1b[42mongreen\x1b[0m \x1b[91mbright\x1b[104mbg\x1b[0m \x1b[38;5;202m256\x1b[48;5;17mbg\x1b[0m "
       "\x1b[38;2;1;2;3mrgb\x1b[48;2;200;100;50mbg\x1b[0m"},
      {"attributes", "\x1b[1mbold\x1b[0m \x1b[3mitalic\x1b[0m \x1b[4munder\x1b[0m \x1b[21mdouble\x1b[0m "
                     "\x1b[5mblink\x1b[0m \x1b[7mreverse\x1b[0m \x1b[9mstrike\x1b[0m \x1b[1;4;7;33;44mall\x1b[0m"},
      {"wide and combining characters", "\xe4\xb8\xad\xe6\x96\x87 e\xcc\x81 \xe2\x96\x88\xe2\x96\x91"},
      {"cursor moves and the last cell", "\x1b[24;80HZ\x1b[10;5Hhere"},
      {"erase in colour", "\x1b[44m\x1b[2J\x1b[5;5Hblue screen\x1b[0m"},
      {"a hidden cursor", "text\x1b[?25l"},
      {"the alternate screen", "main\x1b[?1049h\x1b[3;3Halternate"},
      {"back from the alternate screen", "main\x1b[?1049h\x1b[3;3Halternate\x1b[?1049l"},
      {"scrolled past the bottom", [] {
         std::string s;
         for (int i = 1; i <= 40; ++i) s += "line " + std::to_string(i) + "\r\n";
         return s;
       }()},
      {"a pen left set", "\x1b[1;35;46mpen"},
  };
  for (const Row& row : rows) {
    ChildScreen child(80, 24);
    child.Feed(row.bytes);
    ChildScreen replica(80, 24);
    replica.Feed("\x1b[41m\x1b[2J\x1b[1;4mgarbage everywhere\x1b[12;40Hmore");
    std::string redraw;
    child.AppendRedraw(redraw, true);
    replica.Feed(redraw);
    std::string difference;
    EXPECT_TRUE(child.SameAs(replica, difference)) << row.name << ": " << difference;
    // The pen the child left is the one in effect after the redraw.
    child.Feed("x");
    replica.Feed("x");
    EXPECT_TRUE(child.SameAs(replica, difference)) << row.name << " (text after it): " << difference;
  }
}

TEST(ChildScreen, TheComparisonSeesADifferenceOfAnyKind) {
  // The check above means something only if these differ.
  const Row rows[] = {
      {"a character", "b"},
      {"a colour", "\x1b[32ma"},
      {"an attribute", "\x1b[1ma"},
      {"the cursor", "a\x1b[5;5H"},
      {"the cursor's visibility", "a\x1b[?25l"},
  };
  for (const Row& row : rows) {
    ChildScreen a(80, 24), b(80, 24);
    a.Feed("a");
    b.Feed(row.bytes);
    std::string difference;
    EXPECT_FALSE(a.SameAs(b, difference)) << row.name;
  }
}

TEST(ChildScreen, AResizeKeepsWhatFitsAndTheRedrawHasTheNewSize) {
  ChildScreen child(80, 24);
  child.Feed("top left\r\n\x1b[5;70Hcut off\x1b[2;1H");
  child.Resize(40, 10);
  EXPECT_EQ(child.columns(), 40);
  EXPECT_EQ(child.rows(), 10);
  EXPECT_EQ(child.TextAt(1, 1), "t");
  EXPECT_EQ(child.TextAt(40, 5), "");
  ChildScreen replica(40, 10);
  std::string redraw;
  child.AppendRedraw(redraw, true);
  replica.Feed(redraw);
  std::string difference;
  EXPECT_TRUE(child.SameAs(replica, difference)) << difference;
}

}  // namespace
