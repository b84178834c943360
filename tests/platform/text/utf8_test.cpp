/*
 * Checks that PrintableName turns control characters and malformed UTF-8 into visible hex while it
 * leaves well-formed printable text alone. Each table row goes through the function twice, the
 * second time with its own result as input.
 */
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every row is a name as the host may give it and the text a message shows.
TEST(PrintableNameTest, ControlsAndBadBytesAreShownAsHex) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  // Each offending byte gets its own \xNN, so U+009B, valid as UTF-8 but a control, becomes
  // \xC2\x9B. A cut sequence does not swallow what follows: E2 94 z keeps its z. Some literals are
  // split in two because a hex escape takes in every hex digit after it: "\x9d2" would be read as
  // one number. The NUL row gives its length, or the string would end at the NUL.
  const Case cases[] = {
      {"plain ASCII", "plain.ans", "plain.ans"},
      {"empty", "", ""},
      {"space and punctuation", "my art (1) ~ 100%.ans", "my art (1) ~ 100%.ans"},
      {"a backslash stays", "a\\x1Bb", "a\\x1Bb"},
      {"C0: escape", "a\x1b[2Jb", "a\\x1B[2Jb"},
      {"C0: tab, line end, return", "t\tn\nr\r", "t\\x09n\\x0Ar\\x0D"},
      {"C0: NUL", std::string("a\0b", 3), "a\\x00b"},
      {"C0: a title set with BEL", "\x1b]0;title\x07", "\\x1B]0;title\\x07"},
      {"DEL", "del\x7f", "del\\x7F"},
      {"C1 raw: OSC ... ST", "x\x9d" "2;owned\x9cy", "x\\x9D2;owned\\x9Cy"},
      {"C1 raw: CSI", "\x9b" "31m", "\\x9B31m"},
      {"C1 raw: the first and the last", "\x80\x9f", "\\x80\\x9F"},
      {"C1 UTF-8: OSC ... ST", "x\xc2\x9d" "2;owned\xc2\x9cy", "x\\xC2\\x9D2;owned\\xC2\\x9Cy"},
      {"C1 UTF-8: CSI", "c1\xc2\x9b" "31m", "c1\\xC2\\x9B31m"},
      {"C1 UTF-8: U+0080 and U+009F", "\xc2\x80\xc2\x9f", "\\xC2\\x80\\xC2\\x9F"},
      {"invalid: a byte no UTF-8 has", "bad\xff", "bad\\xFF"},
      {"invalid: a cut sequence at the end", "cut\xc3", "cut\\xC3"},
      {"invalid: a cut sequence before ASCII", "\xe2\x94z", "\\xE2\\x94z"},
      {"invalid: a stray continuation byte", "\xa9x", "\\xA9x"},
      {"invalid: Latin-1, not UTF-8", "caf\xe9.ans", "caf\\xE9.ans"},
      {"invalid: a surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"invalid: past U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"overlong: ESC in two bytes", "\xc0\x9b", "\\xC0\\x9B"},
      {"overlong: CSI in three bytes", "\xe0\x82\x9b", "\\xE0\\x82\\x9B"},
      {"overlong: slash in four bytes", "\xf0\x80\x80\xaf", "\\xF0\\x80\\x80\\xAF"},
      {"plain UTF-8 kept: two bytes", "caf\xc3\xa9.ans", "caf\xc3\xa9.ans"},
      {"plain UTF-8 kept: U+00A0, the first after C1", "a\xc2\xa0" "b", "a\xc2\xa0" "b"},
      {"plain UTF-8 kept: box drawing", "\xe2\x95\x94\xe2\x95\x90", "\xe2\x95\x94\xe2\x95\x90"},
      {"plain UTF-8 kept: four bytes", "\xf0\x9f\x8e\xa8.ans", "\xf0\x9f\x8e\xa8.ans"},
  };
  for (const Case& c : cases) {
    const std::string shown = PrintableName(c.text);
    EXPECT_EQ(shown, c.shown) << c.name;
    // A second pass must change nothing. This holds because a backslash is not escaped itself:
    // \x1B in the result is four plain ASCII characters.
    EXPECT_EQ(PrintableName(shown), shown) << c.name << ": made safe twice";
  }
}

}  // namespace
