// Text cells into pixels, as the VGA's character generator drew them: the
// glyph's set pixels in the foreground colour, the rest in the background.
// Pixels are palette indices (0-15) packed two to a byte, the left one in
// the high nibble: the layout of a 16-colour PNG scan line and of SDL's
// INDEX4MSB surfaces, so the painted rows go out as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/fonts/vga_font.h"

// What bit 7 of an attribute means for a picture: blink (the cell drawn in
// its visible phase, backgrounds 0-7) or, as iCE colours ask, a bright
// background (8-15).
enum class BlinkBit { Blink, BrightBackground };

// The foreground and background palette indices of an attribute.
inline int ForegroundOf(std::uint8_t attribute) { return attribute & 0x0F; }
inline int BackgroundOf(std::uint8_t attribute, BlinkBit bit) {
  return bit == BlinkBit::BrightBackground ? attribute >> 4 : (attribute >> 4) & 0x07;
}

// Bytes of one painted scan line: 4 per cell, 8 per wide cell.
inline std::size_t PaintedLineBytes(int columns, bool wideCells) {
  return static_cast<std::size_t>(columns) * (wideCells ? 8 : 4);
}

// Paints a row of `columns` cells (character then attribute each) as
// font.height scan lines; line y starts at out + y * stride. Wide cells
// (the 40-column modes) draw every pixel twice across.
void PaintCellRow(const CellFont& font, const std::uint8_t* cells, int columns, bool wideCells, BlinkBit bit,
                  std::uint8_t* out, std::size_t stride);
