#include "platform/text/double_width.h"

#include "platform/text/cp437.h"

namespace {

constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kSingleHorizontal = 0xC4;
constexpr std::uint8_t kDoubleHorizontal = 0xCD;

// The line that leaves a box-drawing glyph on its right, or 0 when none
// does: a corner or tee that opens to the right goes on as that line.
std::uint8_t LineToTheRight(std::uint8_t code) {
  switch (code) {
    case 0xC4:  // horizontal
    case 0xDA:  // corners: down and right, up and right
    case 0xC0:
    case 0xC3:  // tees: vertical and right, down and horizontal, up and horizontal
    case 0xC2:
    case 0xC1:
    case 0xC5:  // cross
    case 0xD6:  // double verticals with single horizontals
    case 0xD3:
    case 0xC7:
    case 0xD2:
    case 0xD0:
    case 0xD7:
      return kSingleHorizontal;
    case 0xCD:
    case 0xC9:
    case 0xC8:
    case 0xCC:
    case 0xCB:
    case 0xCA:
    case 0xCE:
    case 0xD5:  // single verticals with double horizontals
    case 0xD4:
    case 0xC6:
    case 0xD1:
    case 0xCF:
    case 0xD8:
      return kDoubleHorizontal;
    default:
      return 0;
  }
}

}  // namespace

CellHalves DoubleWidthGlyphs(std::uint8_t code) {
  const char32_t glyph = Cp437ToUnicode(code);
  switch (code) {
    case 0xDD:  // left half block: the left column full
      return {Cp437ToUnicode(kFullBlock), U' '};
    case 0xDE:  // right half block: the right column full
      return {U' ', Cp437ToUnicode(kFullBlock)};
    case 0xB0:  // shades
    case 0xB1:
    case 0xB2:
    case 0xDB:  // full, lower half and upper half blocks
    case 0xDC:
    case 0xDF:
      return {glyph, glyph};
    default:
      break;
  }
  if (const std::uint8_t line = LineToTheRight(code); line != 0) return {glyph, Cp437ToUnicode(line)};
  return {glyph, U' '};
}
