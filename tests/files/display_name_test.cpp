#include <gtest/gtest.h>

#include <string>

#include "files/display_name.h"

namespace {

struct NameCase {
  std::string host;     // the bytes the directory gave
  std::string picker;   // the CP437 cells the picker writes
};

class PickerName : public ::testing::TestWithParam<NameCase> {};

TEST_P(PickerName, IsAtMostTwelveMappedCells) {
  const NameCase& c = GetParam();
  const std::string shown = PickerDisplayName(c.host);
  EXPECT_EQ(shown, c.picker);
  EXPECT_LE(shown.size(), kPickerNameColumns);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PickerName,
    ::testing::Values(
        NameCase{"A.ANS", "A.ANS"}, NameCase{"ABCDEFGH.ANS", "ABCDEFGH.ANS"},
        NameCase{"twelve_chars", "twelve_chars"},
        // Too long: the extension stays, the start is cut behind a "~".
        NameCase{"my long piece.ANS", "my long~.ANS"}, NameCase{"abcdefghijklm.jpeg", "abcdef~.jpeg"},
        NameCase{"averylongname.a", "averylong~.a"},
        // No extension, or one too long to keep: first ten, "~", last.
        NameCase{"averyveryverylongname", "averyveryv~e"}, NameCase{"a.verylongextension", "a.verylong~n"},
        NameCase{".hiddenlongname", ".hiddenlon~e"},
        // UTF-8 letters become their CP437 glyphs, one cell a character.
        NameCase{"caf\xC3\xA9.ans", "caf\x82.ans"}, NameCase{"\xC3\x84rger.ans", "\x8Erger.ans"},
        NameCase{"\xE2\x99\xA5.ans", "\x03.ans"},
        // No CP437 glyph, or no UTF-8 at all: the replacement glyph.
        NameCase{"\xE6\x97\xA5.ans", "\xA8.ans"}, NameCase{"caf\xE9.ans", "caf\xA8.ans"},
        NameCase{"\xC0\xAF.ans", "\xA8\xA8.ans"}, NameCase{"\xED\xA0\x80.ans", "\xA8\xA8\xA8.ans"},
        NameCase{"cut\xC3", "cut\xA8"},
        // Control characters stay bytes in the cell and show as their glyphs.
        NameCase{"\x1b[2J.ans", "\x1b[2J.ans"}, NameCase{"bell\x07.ans", "bell\x07.ans"},
        // Shortening counts characters, not bytes.
        NameCase{"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.ans",
                 "\x82\x82\x82\x82\x82\x82\x82~.ans"}));

TEST(DirectoryCells, KeepTheEndBehindAMark) {
  EXPECT_EQ(KeepEndOfCells("/home/art", 20), "/home/art");
  EXPECT_EQ(KeepEndOfCells("/home/user/very/deep/art", 12), ".../deep/art");
  EXPECT_EQ(KeepEndOfCells("/home/user/very/deep/art", 12).size(), 12u);
  EXPECT_EQ(HostTextCells("/tmp/\xC3\xA9t\xC3\xA9\x1b"), "/tmp/\x82t\x82\x1b");
}

}  // namespace
