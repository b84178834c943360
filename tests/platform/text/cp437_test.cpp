/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions. Spot checks and
 * the full run of control pictures pin the forward table, then loops over the codes from 1 up
 * prove it free of control characters and repeats. The reverse lookup is tested by a round trip
 * and by characters that have no glyph of their own in the table.
 */
#include "platform/text/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437Test, KnownGlyphs) {
  struct Case {
    std::uint8_t code;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x00, U' '},     {0x01, U'☺'}, {0x02, U'☻'}, {0x07, U'•'}, {0x0A, U'◙'}, {0x0D, U'♪'},
      {0x1B, U'←'},     {0x1F, U'▼'}, {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'},
      {0x80, U'Ç'},     {0x9E, U'₧'}, {0xB0, U'░'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'},
      {0xCD, U'═'},     {0xDB, U'█'}, {0xDC, U'▄'}, {0xDF, U'▀'}, {0xE1, U'ß'}, {0xE6, U'µ'},
      {0xF9, U'∙'},     {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << "code " << int(c.code);
}

TEST(Cp437Test, PicturesOfTheControlCodesAsThePcShowsThem) {
  const std::u32string pictures = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  // A miscounted string would shift each later picture by one or be indexed past its end, so the
  // length is settled first.
  ASSERT_EQ(pictures.size(), 31u);
  for (int code = 1; code < 32; ++code) EXPECT_EQ(Cp437ToUnicode(code), pictures[code - 1]) << code;
}

TEST(Cp437Test, NoCodeMapsToAControlCharacterAndEveryGlyphIsDistinct) {
  // Code 0 stays out because it shows a blank like 0x20 and would count as a repeat.
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const char32_t u = Cp437ToUnicode(code);
    EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "code " << code;
    EXPECT_TRUE(seen.insert(u).second) << "code " << code << " repeats U+" << std::hex << unsigned(u);
  }
}

TEST(Cp437Test, EveryCodeButZeroComesBack) {
  for (int code = 1; code < 256; ++code) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(code)), code) << code;
}

TEST(Cp437Test, ReverseOfAsciiLookAlikesAndUnmapped) {
  struct Case {
    char32_t unicode;
    int code;
  };
  // Several characters may share a code: both ß and β give 0xE1. -1 means that no code fits.
  const Case cases[] = {
      {U'\0', 0},     {U'\x03', 3},  {U'a', 'a'},  {U'\x7F', 0x7F}, {U'é', 0x82},  {U'β', 0xE1},
      {U'μ', 0xE6},   {U'Ω', 0xEA},  {U'€', -1},   {U'Ø', -1},      {U'\u00A0', 0xFF},
      {U'😀', -1},    {0x110000, -1}, {U'\uFFFF', -1}, {U'\u0080', -1},
  };
  for (const Case& c : cases) EXPECT_EQ(UnicodeToCp437(c.unicode), c.code) << "U+" << std::hex << unsigned(c.unicode);
}

}  // namespace
