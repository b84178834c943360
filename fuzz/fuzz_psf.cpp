// The console font reader on arbitrary bytes. Besides the sanitizers' own
// checks: a font that parses has exactly the bitmap bytes its header
// promises, its table names only glyphs it has, and making the code page
// 437 font from it either succeeds or says why.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/fonts/psf_font.h"
#include "platform/fonts/vga_font.h"
#include "platform/text/cp437.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_psf: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  PsfFont font;
  std::string error;
  if (!ParsePsfFont(bytes, font, error)) {
    Check(!error.empty(), "a refusal without a reason");
    Check(font.bitmaps.empty() && font.glyphOf.empty(), "a refused font keeps glyphs");
    return 0;
  }
  Check(font.bitmaps.size() == static_cast<std::size_t>(font.glyphCount) * font.height * font.bytesPerRow,
        "the bitmaps are not the size the header says");
  for (const auto& [u, glyph] : font.glyphOf) Check(glyph >= 0 && glyph < font.glyphCount, "a table names a missing glyph");
  char32_t order[256];
  for (int c = 0; c < 256; ++c) order[c] = Cp437ToUnicode(static_cast<std::uint8_t>(c));
  for (int height : {8, 16}) {
    CellFont cells;
    std::string why;
    const bool made = MakeCellFont(font, order, height, cells, why);
    Check(made || !why.empty(), "a font not made without a reason");
    if (made) Check(cells.height == height, "a font of another height");
  }
  return 0;
}
