#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "display_name_reference.h"
#include "files/display_name.h"
#include "files/name_order.h"
#include "made_names.h"

namespace {

struct NameCase {
  const char* name;
  std::string host;     // the bytes the directory gave
  std::string picker;   // the CP437 cells the picker writes
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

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
        NameCase{"OneLetter", "A.ANS", "A.ANS"}, NameCase{"EightAndThree", "ABCDEFGH.ANS", "ABCDEFGH.ANS"},
        NameCase{"TwelveCharacters", "twelve_chars", "twelve_chars"},
        // Too long: the extension stays, the start is cut behind a "~".
        NameCase{"LongKeepsItsExtension", "my long piece.ANS", "my long~.ANS"},
        NameCase{"LongKeepsAFourLetterExtension", "abcdefghijklm.jpeg", "abcdef~.jpeg"},
        NameCase{"LongKeepsAOneLetterExtension", "averylongname.a", "averylong~.a"},
        // No extension, or one too long to keep: first ten, "~", last.
        NameCase{"NoExtensionKeepsItsLastCharacter", "averyveryverylongname", "averyveryv~e"},
        NameCase{"AnExtensionTooLongToKeep", "a.verylongextension", "a.verylong~n"},
        NameCase{"ALeadingPointIsNoExtension", ".hiddenlongname", ".hiddenlon~e"},
        // UTF-8 letters become their CP437 glyphs, one cell a character.
        NameCase{"AccentedLetter", "caf\xC3\xA9.ans", "caf\x82.ans"},
        NameCase{"CapitalWithUmlaut", "\xC3\x84rger.ans", "\x8Erger.ans"},
        NameCase{"SymbolWithAGlyph", "\xE2\x99\xA5.ans", "\x03.ans"},
        // No CP437 glyph, or no UTF-8 at all: the replacement glyph.
        NameCase{"NoGlyph", "\xE6\x97\xA5.ans", "\xA8.ans"}, NameCase{"Latin1Byte", "caf\xE9.ans", "caf\xA8.ans"},
        NameCase{"OverlongForm", "\xC0\xAF.ans", "\xA8\xA8.ans"},
        NameCase{"Surrogate", "\xED\xA0\x80.ans", "\xA8\xA8\xA8.ans"}, NameCase{"CutSequence", "cut\xC3", "cut\xA8"},
        // Control characters stay bytes in the cell and show as their glyphs.
        NameCase{"EscapeSequence", "\x1b[2J.ans", "\x1b[2J.ans"}, NameCase{"Bell", "bell\x07.ans", "bell\x07.ans"},
        // Shortening counts characters, not bytes.
        NameCase{"CountsCharactersNotBytes",
                 "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.ans",
                 "\x82\x82\x82\x82\x82\x82\x82~.ans"}),
    [](const auto& named) { return std::string(named.param.name); });

// How cells read when case is not looked at.
std::string Folded(std::string cells) {
  // Only the letters A to Z are folded; accented CP437 letters keep their case and still count as
  // different.
  for (char& c : cells) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return cells;
}

struct ListCase {
  const char* name;
  std::vector<std::string> host;   // one list, in list order
  std::vector<std::string> shown;  // what the picker writes for each
};

// GoogleTest finds this by its name and prints the case's name in place of its lists.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class PickerList : public ::testing::TestWithParam<ListCase> {};

TEST_P(PickerList, NoTwoEntriesLookAlike) {
  const ListCase& c = GetParam();
  // The views point into the case's own strings, which outlive the call.
  const std::vector<std::string_view> names(c.host.begin(), c.host.end());
  const std::vector<std::string> shown = PickerDisplayNames(names);
  EXPECT_EQ(shown, c.shown);
  // Has to hold before the loops, which use one index for both lists.
  ASSERT_EQ(shown.size(), c.host.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_LE(shown[i].size(), kPickerNameColumns) << shown[i];
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      // Only two names shown whole may differ by case alone.
      const bool bothWhole = shown[i] == HostTextCells(c.host[i]) && shown[j] == HostTextCells(c.host[j]);
      EXPECT_NE(bothWhole ? shown[i] : Folded(shown[i]), bothWhole ? shown[j] : Folded(shown[j]))
          << c.host[i] << " and " << c.host[j];
    }
  }
}

// The format takes one int, counted from 1; a name longer than 63 characters would be cut.
std::vector<std::string> Numbered(const char* format, int count) {
  std::vector<std::string> names;
  char name[64];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(name, sizeof name, format, i);
    names.emplace_back(name);
  }
  return names;
}

const ListCase kListCases[] = {
    {"NamesUnlikeAloneStayAsAlone",
     {"A.ANS", "my long piece.ANS", "other long name.ans"},
     {"A.ANS", "my long~.ANS", "other l~.ans"}},
    {"ASharedStartShowsTheEnds",
     {"art_the_end.ans", "art_the_final_word.ans", "art_the_first_light.ans", "Art_the_fog.ans"},
     {"art_~end.ans", "art_~ord.ans", "art_~ght.ans", "Art_~fog.ans"}},
    {"MoreOfTheEndWhereThreeDoNotTell",
     {"xyz-artist1-01.ans", "xyz-artist1-02.ans", "xyz-artist2-01.ans", "xyz-other.ans"},
     {"xyz~1-01.ans", "xyz~1-02.ans", "xyz~2-01.ans", "xyz-oth~.ans"}},
    {"NoExtensionToKeep",
     {"averyveryverylongname", "averyveryveryshortname", "averyveryverylongnamf"},
     {"averyv~gname", "averyv~tname", "averyveryv~f"}},
    {"OnlyTheMiddleDiffersSoNumbersTell",
     {"art_the_fast_light.ans", "art_the_first_light.ans"},
     {"art_th~1.ans", "art_th~2.ans"}},
    {"EndsForThoseTheyTellNumbersForTheRest",
     {"art_the_end.ans", "art_the_fast_light.ans", "art_the_first_light.ans", "Art_the_fog.ans"},
     {"art_~end.ans", "art_th~1.ans", "art_th~2.ans", "Art_~fog.ans"}},
    {"SameCellsFromDifferentNamesGetNumbers",
     {"\xE6\x97\xA5.ans", "\xE6\x9C\xAC.ans", "x.ans"},
     {"\xA8~1.ans", "\xA8~2.ans", "x.ans"}},
    {"CaseAloneTellsNamesShownWhole", {"A.ANS", "a.ans"}, {"A.ANS", "a.ans"}},
    {"AShortenedNameNeverPosesAsAWholeOne", {"abcdefg~.ans", "abcdefghijk.ans"}, {"abcdefg~.ans", "abcd~ijk.ans"}},
    {"CaseAloneDoesNotTellShortenedNames",
     {"abcdefghijk.ans", "ABCDEFGHIJK.ANS"},
     {"abcdef~1.ans", "ABCDEF~2.ANS"}},
    {"ANumberAlreadyShownIsSkipped",
     {"art_th~1.ans", "art_the_fast_light.ans", "art_the_first_light.ans"},
     {"art_th~1.ans", "art_th~2.ans", "art_th~3.ans"}},
    // Tried with two and with three end characters, the second name's
    // cells are the same: only the forms of one try are rivals.
    {"AFormOfAnotherTryIsNoRival",
     {"~aaax~x~..x..x", "~aaax~x~.x..x"},
     {"~aaax~..x..x", "~aaax~~.x..x"}},
    {"ControlsStayCells",
     {"\x1b]0;evil\x07 one.ans", "\x1b]0;evil\x07 two.ans"},
     {"\x1b]0;~one.ans", "\x1b]0;~two.ans"}},
};

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PickerList, ::testing::ValuesIn(kListCases),
                         [](const auto& named) { return std::string(named.param.name); });

// The last three digits are enough to tell 300 names apart, so the list shows ends and needs no
// added numbers. The set drops duplicates, so its size proves that all differ.
TEST(PickerListMany, ASeriesShowsItsNumbers) {
  const std::vector<std::string> host = Numbered("photo_2024_%04d.ans", 300);
  const std::vector<std::string_view> names(host.begin(), host.end());
  const std::vector<std::string> shown = PickerDisplayNames(names);
  EXPECT_EQ(shown.front(), "phot~001.ans");
  EXPECT_EQ(shown.back(), "phot~300.ans");
  EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), host.size());
}

// Random lists of the kind a collection gives, in the directory's order and
// in the list's, small ones where most names look alike and large ones, and
// one whose names all share a start: shown as the plain way shows them.
struct RandomListCase {
  const char* name;
  std::uint32_t seed;
  std::size_t count;
  std::string start;  // put before every name
  bool inOrder;
};

void PrintTo(const RandomListCase& c, std::ostream* os) { *os << c.name; }

class PickerRandomList : public ::testing::TestWithParam<RandomListCase> {};

TEST_P(PickerRandomList, ShowsWhatThePlainWayShows) {
  const RandomListCase& c = GetParam();
  std::vector<std::string> host = MadeNames(c.seed, c.count);
  for (std::string& name : host) name.insert(0, c.start);
  if (c.inOrder) std::sort(host.begin(), host.end(), [](const std::string& a, const std::string& b) {
    return ComesBefore(a, b);
  });
  const std::vector<std::string_view> names(host.begin(), host.end());
  EXPECT_EQ(PickerDisplayNames(names), reference::DisplayNames(names));
  const PickerListCells list = PickerListNames(names), expected = reference::ListNames(names);
  EXPECT_EQ(list.sharedStart, expected.sharedStart);
  EXPECT_EQ(list.entries, expected.entries);
  EXPECT_EQ(list.sharedStart.empty(), c.start.empty());
}

const RandomListCase kRandomListCases[] = {
    {"FewInDirectoryOrder", 1, 40, "", false},
    {"FewInListOrder", 2, 40, "", true},
    {"SomeInDirectoryOrder", 3, 600, "", false},
    {"ManyInListOrder", 4, 5000, "", true},
    {"ManyInDirectoryOrder", 5, 5000, "", false},
    {"SharingAStart", 6, 300, "x84_default_", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, PickerRandomList, ::testing::ValuesIn(kRandomListCases),
                         [](const auto& named) { return std::string(named.param.name); });

TEST(FullNameCells, KeepBothEndsAroundAMark) {
  EXPECT_EQ(KeepEndsOfCells("short.ans", 20), "short.ans");
  // Twelve cells less the three of the mark leave nine: four from the start and five from the end,
  // which keeps the extension.
  EXPECT_EQ(KeepEndsOfCells("abcdefghijklmnopqrstuvwxyz.ans", 12), "abcd...z.ans");
  EXPECT_EQ(KeepEndsOfCells("abcdefghijklmnopqrstuvwxyz.ans", 12).size(), 12u);
}

TEST(DirectoryCells, KeepTheEndBehindAMark) {
  EXPECT_EQ(KeepEndOfCells("/home/art", 20), "/home/art");
  // A directory keeps only its end, the nine cells left after the mark.
  EXPECT_EQ(KeepEndOfCells("/home/user/very/deep/art", 12), ".../deep/art");
  EXPECT_EQ(KeepEndOfCells("/home/user/very/deep/art", 12).size(), 12u);
  EXPECT_EQ(HostTextCells("/tmp/\xC3\xA9t\xC3\xA9\x1b"), "/tmp/\x82t\x82\x1b");
}

}  // namespace
