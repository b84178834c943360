#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "files/dos_mask.h"
#include "files/host_text.h"

namespace {

// Text as a word of a test's name: letters and digits as they are, the
// signs of masks and paths spelled out ("?" as "Q"), any other byte as "X"
// and its hex digits.
std::string Spelled(const char* text) {
  std::string word;
  for (const char* at = text; *at; ++at) {
    const char c = *at;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      word += c;
      continue;
    }
    switch (c) {
      case '*': word += "Star"; break;
      case '?': word += "Q"; break;
      case '.': word += "Dot"; break;
      case ' ': word += "Space"; break;
      case '/': word += "Slash"; break;
      case '\\': word += "Backslash"; break;
      default: {
        char hex[4];
        std::snprintf(hex, sizeof hex, "X%02X", static_cast<unsigned char>(c));
        word += hex;
      }
    }
  }
  return word.empty() ? "Empty" : word;
}

struct MatchCase {
  const char* pattern;  // CP437, as typed
  const char* name;     // host bytes
  bool matches;
};

// "StarDotans_Matches_ADotANS" for "*.ans" against "A.ANS".
std::string CaseName(const MatchCase& c) {
  return Spelled(c.pattern) + (c.matches ? "_Matches_" : "_Misses_") + Spelled(c.name);
}

void PrintTo(const MatchCase& c, std::ostream* os) { *os << CaseName(c); }

class DosMaskMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(DosMaskMatch, FollowsTheDosRules) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(MatchesDosMask(DecodeCp437(c.pattern), DecodeUtf8(c.name)), c.matches)
      << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DosMaskMatch,
    ::testing::Values(
        // Case does not matter, either way round.
        MatchCase{"*.ans", "A.ANS", true}, MatchCase{"*.ANS", "a.ans", true},
        MatchCase{"*.ans", "my long piece.ANS", true}, MatchCase{"*.ans", "Mixed.AnS", true},
        MatchCase{"*.ans", "a.asc", false}, MatchCase{"*.ans", "a.ansi", false},
        MatchCase{"*.ans", "ans", false},
        // "?" is one character, or none at the end of a part, never none in the middle.
        MatchCase{"A?.ANS", "A.ANS", true}, MatchCase{"A?.ANS", "AB.ANS", true},
        MatchCase{"A?.ANS", "ABC.ANS", false}, MatchCase{"A??.ANS", "A.ANS", true},
        MatchCase{"A?C.ANS", "AC.ANS", false}, MatchCase{"A?C.ANS", "ABC.ANS", true},
        MatchCase{"*.A?", "X.A", true}, MatchCase{"*.A?", "X.AN", true}, MatchCase{"*.A?", "X.ANS", false},
        MatchCase{"????????.???", "ABCDEFGH.ANS", true}, MatchCase{"?.ans", "ab.ans", false},
        // "*" takes the rest of its part; what follows it there is not looked at.
        MatchCase{"AB*.ANS", "ABCDEF.ANS", true}, MatchCase{"AB*.ANS", "AXCDEF.ANS", false},
        MatchCase{"A*Z.ANS", "ABC.ANS", true}, MatchCase{"*.*", "README", true},
        MatchCase{"*.*", "x.tar.gz", true}, MatchCase{"*", "README", true},
        // A name or pattern without a point has an empty extension.
        MatchCase{"*", "A.ANS", false}, MatchCase{"*.", "README", true}, MatchCase{"*.", "A.ANS", false},
        MatchCase{"README", "readme", true}, MatchCase{"*.ans", "trailing.", false},
        // Several points: only the last one splits.
        MatchCase{"*.gz", "x.tar.gz", true}, MatchCase{"x.tar.*", "x.tar.gz", true},
        MatchCase{"x.*", "x.tar.gz", false}, MatchCase{"*.tar", "x.tar.gz", false},
        // Host names are longer than 8.3 and the parts are not cut.
        MatchCase{"very long name.ans", "VERY LONG NAME.ANS", true},
        MatchCase{"*.jpeg", "photo.jpeg", true}, MatchCase{"????????.ans", "ninechars.ans", false},
        // Characters beyond ASCII: a typed CP437 letter meets its UTF-8 spelling,
        // "?" takes a whole character, and case folding stays with ASCII.
        MatchCase{"caf\x82.ans", "caf\xC3\xA9.ans", true}, MatchCase{"caf?.ans", "caf\xC3\xA9.ans", true},
        MatchCase{"caf\x90.ans", "caf\xC3\xA9.ans", false},
        // A byte that is not UTF-8 is one character that "?" and "*" take.
        MatchCase{"caf?.ans", "caf\xE9.ans", true}, MatchCase{"caf\x82.ans", "caf\xE9.ans", false}),
    [](const auto& named) { return CaseName(named.param); });

struct SplitCase {
  const char* mask;
  const char* directory;
  const char* pattern;
};

// "artSlashStarDotans" for "art/*.ans".
std::string CaseName(const SplitCase& c) { return Spelled(c.mask); }

void PrintTo(const SplitCase& c, std::ostream* os) { *os << CaseName(c); }

class DosMaskSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(DosMaskSplit, SeparatesDirectoryAndPattern) {
  const SplitCase& c = GetParam();
  const DosMask parts = SplitDosMask(c.mask);
  EXPECT_EQ(parts.directory, c.directory) << c.mask;
  EXPECT_EQ(parts.pattern, DecodeCp437(c.pattern)) << c.mask;
}

INSTANTIATE_TEST_SUITE_P(Cases, DosMaskSplit,
                         ::testing::Values(SplitCase{"*.ans", "", "*.ans"}, SplitCase{"art/*.ans", "art", "*.ans"},
                                           SplitCase{"ART\\*.ANS", "ART", "*.ANS"},
                                           SplitCase{"a\\b/c\\*.*", "a/b/c", "*.*"},
                                           SplitCase{"/srv/art/*.ans", "/srv/art", "*.ans"},
                                           SplitCase{"/*.ans", "/", "*.ans"},
                                           SplitCase{"\x8E\\*.ans", "\xC3\x84", "*.ans"}),
                         [](const auto& named) { return CaseName(named.param); });

}  // namespace
