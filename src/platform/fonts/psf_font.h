// Console fonts in the PC Screen Font format (versions 1 and 2, plain or
// gzip'd), as Linux keeps them: glyph bitmaps and, where the file has one,
// the table of the Unicode characters each glyph draws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct PsfFont {
  int width = 0;        // pixels
  int height = 0;       // pixels
  int glyphCount = 0;
  int bytesPerRow = 0;  // (width + 7) / 8; bit 7 of a row's first byte is its leftmost pixel
  std::vector<std::uint8_t> bitmaps;  // glyph g's row y at (g * height + y) * bytesPerRow
  // The glyph that draws a character, from the file's table (the first
  // glyph that names it wins); empty when the file has no table.
  std::unordered_map<char32_t, int> glyphOf;

  const std::uint8_t* GlyphRow(int glyph, int y) const {
    return &bitmaps[(static_cast<std::size_t>(glyph) * height + y) * bytesPerRow];
  }
};

// Parses the bytes of a font file (already unpacked); false with `error`
// saying why when they are not one.
bool ParsePsfFont(std::string_view bytes, PsfFont& font, std::string& error);

// Reads a font file, unpacking it when it is gzip'd; false with `error`
// naming the file and the reason.
bool ReadPsfFont(const std::string& path, PsfFont& font, std::string& error);
