#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/name_order.h"
#include "files/scan_directory.h"
#include "scratch_directory.h"
#include "state/file_table.h"

namespace {

// Each name comes before the next one.
const std::vector<std::string> kInOrder = {
    "1.ans", "10.ans", "9.ans",
    "A.ANS", "A.ans", "a.Ans", "a.ans",  // equal but for case: upper case first
    "abc.ans", "ABCD.ans", "abcd.ans",  // a name before its longer forms
    "art_x.ans", "arta.ans",            // "_" before the letters, as lower case
    "cafe.ans", "caf\xC3\xA9.ans",      // characters, not bytes
    "caf\xE9.ans",                      // a byte that is no UTF-8 after every character
    "Z.ans", "\xC3\x89t\xC3\xA9.ans"};

TEST(NameOrder, IsTotalWithCaseOnlyBreakingTies) {
  for (std::size_t i = 0; i < kInOrder.size(); ++i) {
    EXPECT_FALSE(ComesBefore(kInOrder[i], kInOrder[i])) << kInOrder[i];
    for (std::size_t j = i + 1; j < kInOrder.size(); ++j) {
      EXPECT_TRUE(ComesBefore(kInOrder[i], kInOrder[j])) << kInOrder[i] << " before " << kInOrder[j];
      EXPECT_FALSE(ComesBefore(kInOrder[j], kInOrder[i])) << kInOrder[j] << " after " << kInOrder[i];
    }
  }
}

// Names whose keys have to get the order right: case, characters of every
// length, bytes that are no UTF-8 (stray, cut, overlong, a surrogate, past
// U+10FFFF), digits, ASCII signs between the letters, and names whose keys
// are equal, so that case or the bytes decide.
struct AwkwardName {
  const char* what;
  std::string name;
};
const std::vector<AwkwardName> kAwkward = {
    {"upper case", "ABC.ans"},
    {"lower case", "abc.ans"},
    {"mixed case", "aBc.ans"},
    {"a prefix", "ab"},
    {"empty", ""},
    {"digits", "10.ans"},
    {"digits shorter", "9.ans"},
    {"leading zero", "09.ans"},
    {"underscore between the cases", "a_c.ans"},
    {"bracket", "a[c.ans"},
    {"backquote", "a`c.ans"},
    {"brace", "a{c.ans"},
    {"tilde", "a~c.ans"},
    {"delete", "a\x7F" "c.ans"},
    {"control", "a\x01" "c.ans"},
    {"two bytes", "caf\xC3\xA9.ans"},
    {"two bytes upper", "CAF\xC3\x89.ans"},
    {"three bytes", "\xE2\x82\xAC.ans"},
    {"four bytes", "\xF0\x9F\x98\x80.ans"},
    {"last character", "\xF4\x8F\xBF\xBF"},
    {"character equal to an undecoded byte", "\xF4\x8F\xBE\x80x"},
    {"that byte, upper case after", "\x80X"},
    {"that byte, lower case after", "\x80x"},
    {"that character, upper case after", "\xF4\x8F\xBE\x80X"},
    {"stray continuation", "caf\x80.ans"},
    {"latin-1 byte", "caf\xE9.ans"},
    {"latin-1 byte upper", "CAF\xE9.ANS"},
    {"byte ff", "\xFF"},
    {"cut sequence", "\xE2\x82.ans"},
    {"cut at the end", "abc\xE2"},
    {"overlong", "\xC0\xAF.ans"},
    {"surrogate", "\xED\xA0\x80.ans"},
    {"past the last character", "\xF4\x90\x80\x80.ans"},
};

TEST(NameOrder, KeysGiveTheOrderOfTheNames) {
  for (const AwkwardName& a : kAwkward) {
    const std::string keyA = SortKey(a.name);
    for (const AwkwardName& b : kAwkward) {
      const std::string keyB = SortKey(b.name);
      EXPECT_EQ(ComesBefore(KeyedName{a.name, keyA}, KeyedName{b.name, keyB}), ComesBefore(a.name, b.name))
          << a.what << " against " << b.what;
      // Where the keys differ, they alone decide.
      if (keyA != keyB) {
        EXPECT_EQ(keyA < keyB, ComesBefore(a.name, b.name)) << a.what << " against " << b.what;
      }
    }
  }
}

// A directory of those names lists them in the order of the comparison.
TEST(NameOrder, AScanGivesTheOrderOfTheComparison) {
  ScratchDirectory scratch;
  ASSERT_TRUE(scratch.Ready());
  std::vector<std::string> names;
  for (const AwkwardName& a : kAwkward) {
    if (a.name.empty()) continue;  // no file has an empty name
    names.push_back(a.name);
    scratch.Write(a.name);
  }
  FileNameTable* table = NewFileTable();
  int count = -1;
  ScanDirectory("*.*", *table, count);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return ComesBefore(a, b); });
  ASSERT_EQ(count, static_cast<int>(names.size()));
  for (int k = 0; k < count; ++k) {
    EXPECT_EQ(FileTableName(*table, k + 1), names[static_cast<std::size_t>(k)]) << "entry " << k + 1;
  }
  FreeFileTable(table);
}

}  // namespace
