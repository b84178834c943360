// A cell of a 40-column mode drawn two terminal columns wide, as the PC
// drew it twice as wide: the glyphs of its two halves. Blocks, shades and
// lines carry on into the second half, so that block and line art stays
// whole; any other glyph is followed by a blank, letter-spaced.
#pragma once

#include <cstdint>

struct CellHalves {
  char32_t left, right;
};

CellHalves DoubleWidthGlyphs(std::uint8_t code);
