// The VGA's text fonts in code page 437 order, made from console fonts of
// the system: 8x16 for 25 rows, 8x8 for 43 and 50 rows. Cells are 8 pixels
// wide (the VGA's ninth column is not drawn).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fonts/psf_font.h"

inline constexpr int kGlyphWidth = 8;
inline constexpr int kTallestGlyph = 16;

struct CellFont {
  int height = 16;  // 8 or 16
  // Row y of code c's glyph at c * kTallestGlyph + y; bit 7 is the leftmost pixel.
  std::array<std::uint8_t, 256 * kTallestGlyph> rows{};
  int drawnHere = 0;  // glyphs the file lacked, drawn by this program

  std::uint8_t Row(std::uint8_t code, int y) const { return rows[code * kTallestGlyph + y]; }
};

// Builds the code page 437 font from a console font: each code takes the
// glyph that the file's Unicode table gives for the code's character. A
// file without a table holds its glyphs in the order of a code page of its
// own, whose characters `order` lists (256 of them). A character the file
// does not have is drawn by this program when it has a drawing of that
// height; false with `error` when neither has it, or the glyphs are not 8
// pixels wide and `height` high.
bool MakeCellFont(const PsfFont& file, const char32_t* order, int height, CellFont& font, std::string& error);

// The console font file each height is made from, and the directory they
// are looked for in: ANSISCOPE_FONT_DIR when it is set, else the one the
// console-data package installs them into.
std::string VgaFontPath(int height);

// Reads the font of that height (8 or 16); false with `error` naming the
// file, the reason and the package that provides it.
bool LoadVgaFont(int height, CellFont& font, std::string& error);
