// The child's screen as libvterm keeps it, drawn again whole: a second
// screen that is given only the redraw, over whatever it showed before,
// must show the same in every cell, attribute and colour, with the cursor
// in the same place, and the same modes.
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
      {"a scroll region with origin mode", "\x1b[15;24r\x1b[?6h\x1b[3;5Hin the region"},
      {"a scroll region without it", "\x1b[2;10r\x1b[20;1Hbelow"},
      {"cursor keys, keypad and mouse modes", "\x1b[?1h\x1b=\x1b[?1002h\x1b[?1006h"},
      {"autowrap off", "\x1b[?7l"},
  };
  for (const Row& row : rows) {
    ChildScreen child(80, 24);
    child.Feed(row.bytes);
    child.NoteModes();
    ChildScreen replica(80, 24);
    replica.Feed("\x1b[41m\x1b[2J\x1b[1;4mgarbage everywhere\x1b[12;40Hmore"
                 "\x1b[3;9r\x1b[?6h\x1b[?1003h\x1b[?1015h");
    std::string redraw;
    child.AppendRedraw(redraw);
    replica.Feed(redraw);
    std::string difference;
    EXPECT_TRUE(child.SameAs(replica, difference)) << row.name << ": " << difference;
    replica.NoteModes();
    EXPECT_TRUE(child.modes() == replica.modes()) << row.name << ": the modes differ";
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
  const Row modes[] = {
      {"the scroll region", "\x1b[2;5r"}, {"origin mode", "\x1b[?6h"}, {"autowrap", "\x1b[?7l"},
      {"cursor keys", "\x1b[?1h"},       {"the keypad", "\x1b="},        {"mouse tracking", "\x1b[?1000h"},
      {"the mouse encoding", "\x1b[?1006h"},
  };
  for (const Row& row : modes) {
    ChildScreen a(80, 24), b(80, 24);
    b.Feed(row.bytes);
    a.NoteModes();
    b.NoteModes();
    EXPECT_FALSE(a.modes() == b.modes()) << row.name;
  }
}

// Arguments past libvterm's sixteen: it takes the first sixteen, and
// survives the rest, also when they come read by read.
TEST(ChildScreen, ASequenceOfManyArgumentsIsTakenWithItsFirstSixteen) {
  const Row rows[] = {
      {"semicolons", "\x1b[" + std::string(40, ';') + "1mx"},
      {"colons", "\x1b[38:2:" + std::string(30, ':') + "mx"},
      {"a private mode list", "\x1b[?" + [] {
         std::string list;
         for (int i = 0; i < 40; ++i) list += "1;";
         return list;
       }() + "1049hx"},
      {"a device attributes answer's shape", "\x1b[>" + std::string(20, ';') + "cx"},
  };
  for (const Row& row : rows) {
    ChildScreen child(80, 24);
    for (const char c : row.bytes) child.Feed(std::string_view(&c, 1));  // byte by byte
    ChildScreen whole(80, 24);
    whole.Feed(row.bytes);
    std::string difference;
    EXPECT_TRUE(child.SameAs(whole, difference)) << row.name << ": " << difference;
    EXPECT_EQ(child.TextAt(1, 1), "x") << row.name;
  }
  // Sixteen arguments are all kept: the sixteenth still acts.
  ChildScreen child(80, 24);
  child.Feed("\x1b[" + std::string(15, ';') + "1mB");
  ChildScreen bold(80, 24);
  bold.Feed("\x1b[1mB");
  std::string difference;
  EXPECT_TRUE(child.SameAs(bold, difference)) << difference;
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
  child.AppendRedraw(redraw);
  replica.Feed(redraw);
  std::string difference;
  EXPECT_TRUE(child.SameAs(replica, difference)) << difference;
}

}  // namespace
