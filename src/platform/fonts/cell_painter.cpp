/*
 * Paints text cells by table lookup instead of pixel by pixel. MakeMasks expands each of the 256
 * possible glyph rows once, on first use, and PaintCellRow then picks foreground or background for
 * 8 pixels at a time, going down one cell before it moves to the next.
 */
#include "platform/fonts/cell_painter.h"

#include <array>
#include <cstring>

namespace {

// For each glyph row: the nibbles of its 8 pixels (4 bytes), or of its 16
// doubled pixels (8 bytes), all ones where a pixel is set, in memory order.
// Painting a row is then two masks and an or per cell.
struct Masks {
  std::array<std::uint32_t, 256> narrow{};
  std::array<std::uint64_t, 256> wide{};
};

Masks MakeMasks() {
  Masks m;
  for (int bits = 0; bits < 256; ++bits) {
    std::uint8_t narrow[4] = {};
    std::uint8_t wide[8] = {};
    for (int x = 0; x < 8; ++x) {
      if (!(bits & (0x80 >> x))) continue;
      // Two pixels share a byte, the left one in the high nibble: bits 0x80 give F0 00 00 00, bits
      // 0x40 give 0F 00 00 00.
      narrow[x / 2] |= (x % 2 == 0) ? 0xF0 : 0x0F;
      wide[x] = 0xFF;
    }
    // Masks are built as bytes and copied, not shifted together, so they lie the same in memory
    // whatever the machine's byte order.
    std::memcpy(&m.narrow[bits], narrow, 4);
    std::memcpy(&m.wide[bits], wide, 8);
  }
  return m;
}

const Masks& TheMasks() {
  static const Masks masks = MakeMasks();
  return masks;
}

}  // namespace

void PaintCellRow(const CellFont& font, const std::uint8_t* cells, int columns, bool wideCells, BlinkBit bit,
                  std::uint8_t* out, std::size_t stride) {
  const Masks& masks = TheMasks();
  for (int column = 0; column < columns; ++column) {
    const std::uint8_t code = cells[2 * column];
    const std::uint8_t attribute = cells[2 * column + 1];
    // Glyphs stand kTallestGlyph bytes apart whatever the font's height, of which only the first
    // font.height rows are read.
    const std::uint8_t* glyph = &font.rows[code * kTallestGlyph];
    if (wideCells) {
      // The product repeats the colour in every nibble: 4 becomes 0x4444 and so on. An index is at
      // most 15, so no nibble carries into the next.
      const std::uint64_t fg = 0x1111111111111111ull * static_cast<unsigned>(ForegroundOf(attribute));
      const std::uint64_t bg = 0x1111111111111111ull * static_cast<unsigned>(BackgroundOf(attribute, bit));
      std::uint8_t* at = out + 8 * static_cast<std::size_t>(column);
      for (int y = 0; y < font.height; ++y, at += stride) {
        const std::uint64_t mask = masks.wide[glyph[y]];
        const std::uint64_t pixels = (mask & fg) | (~mask & bg);
        // memcpy because `out` and `stride` need not be aligned for a 64-bit store.
        std::memcpy(at, &pixels, 8);
      }
    } else {
      const std::uint32_t fg = 0x11111111u * static_cast<unsigned>(ForegroundOf(attribute));
      const std::uint32_t bg = 0x11111111u * static_cast<unsigned>(BackgroundOf(attribute, bit));
      std::uint8_t* at = out + 4 * static_cast<std::size_t>(column);
      for (int y = 0; y < font.height; ++y, at += stride) {
        const std::uint32_t mask = masks.narrow[glyph[y]];
        const std::uint32_t pixels = (mask & fg) | (~mask & bg);
        std::memcpy(at, &pixels, 4);
      }
    }
  }
}
