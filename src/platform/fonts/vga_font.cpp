#include "platform/fonts/vga_font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/text/cp437.h"

namespace {

constexpr const char* kFontDirectory = "/usr/share/consolefonts";
constexpr const char* kFontPackage = "console-data";

// The 8x16 font holds all of code page 437 and says so in its table; the
// 8x8 one is the VGA's own 8x8 font in the order of code page 865, which
// differs from 437 in three codes, and has no table.
constexpr const char* kFont16 = "default8x16.psf.gz";
constexpr const char* kFont8 = "cp865-8x8.psf.gz";

struct DrawnGlyph {
  char32_t character;
  int height;
  std::uint8_t rows[kTallestGlyph];
};

// The glyphs of code page 437 that the 8x8 file lacks, drawn in the manner
// of its neighbours: seven columns and seven rows, the eighth of each left
// as the gap to the next cell.
constexpr DrawnGlyph kDrawn[] = {
    {0x00A2, 8, {0x18, 0x7C, 0xC0, 0xC0, 0xC0, 0x7C, 0x18, 0x00}},  // cent sign
    {0x00A5, 8, {0xCC, 0xCC, 0x78, 0xFC, 0x30, 0xFC, 0x30, 0x00}},  // yen sign
    {0x00BB, 8, {0x00, 0xCC, 0x66, 0x33, 0x66, 0xCC, 0x00, 0x00}},  // right guillemet
};

const DrawnGlyph* DrawingOf(char32_t u, int height) {
  for (const DrawnGlyph& g : kDrawn) {
    if (g.character == u && g.height == height) return &g;
  }
  return nullptr;
}

// Code page 865 as the 8x8 file holds it: 437 but for the Norwegian o and
// O with stroke and the currency sign. Position 0 stands for nothing, so
// that a space is the space's own glyph.
const char32_t* Cp865() {
  static const std::array<char32_t, 256> order = [] {
    std::array<char32_t, 256> o{};
    for (int c = 1; c < 256; ++c) o[c] = Cp437ToUnicode(static_cast<std::uint8_t>(c));
    o[0x9B] = 0x00F8;
    o[0x9D] = 0x00D8;
    o[0xAF] = 0x00A4;
    return o;
  }();
  return order.data();
}

// The glyphs of a file without a table, by the characters its own code
// page gives them; the first glyph of a character wins.
class GlyphsByOrder {
 public:
  GlyphsByOrder(const PsfFont& file, const char32_t* order) {
    if (order == nullptr) return;
    for (int i = 0; i < 256 && i < file.glyphCount; ++i) glyphs_.push_back({order[i], i});
    std::stable_sort(glyphs_.begin(), glyphs_.end(),
                     [](const Glyph& a, const Glyph& b) { return a.character < b.character; });
  }
  int Find(char32_t u) const {
    const auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), u,
                                     [](const Glyph& g, char32_t c) { return g.character < c; });
    return it != glyphs_.end() && it->character == u ? it->index : -1;
  }

 private:
  struct Glyph {
    char32_t character;
    int index;
  };
  std::vector<Glyph> glyphs_;
};

int GlyphFor(const PsfFont& file, const GlyphsByOrder& byOrder, char32_t u) {
  if (!file.glyphOf.empty()) {
    const auto it = file.glyphOf.find(u);
    return it == file.glyphOf.end() ? -1 : it->second;
  }
  return byOrder.Find(u);
}

}  // namespace

bool MakeCellFont(const PsfFont& file, const char32_t* order, int height, CellFont& font, std::string& error) {
  if (file.width != kGlyphWidth || file.height != height || height > kTallestGlyph) {
    error = "glyphs of " + std::to_string(file.width) + "x" + std::to_string(file.height) + " pixels, not " +
            std::to_string(kGlyphWidth) + "x" + std::to_string(height);
    return false;
  }
  font = CellFont{};
  font.height = height;
  const GlyphsByOrder byOrder(file, file.glyphOf.empty() ? order : nullptr);
  for (int code = 0; code < 256; ++code) {
    const char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    std::uint8_t* rows = &font.rows[code * kTallestGlyph];
    const int glyph = GlyphFor(file, byOrder, u);
    if (glyph >= 0) {
      for (int y = 0; y < height; ++y) rows[y] = *file.GlyphRow(glyph, y);
      continue;
    }
    const DrawnGlyph* drawn = DrawingOf(u, height);
    if (drawn == nullptr) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(u));
      error = std::string("no glyph for ") + hex + " (code " + std::to_string(code) + ")";
      return false;
    }
    for (int y = 0; y < height; ++y) rows[y] = drawn->rows[y];
    ++font.drawnHere;
  }
  return true;
}

std::string VgaFontPath(int height) {
  const char* dir = std::getenv("ANSISCOPE_FONT_DIR");
  const std::string directory = (dir != nullptr && *dir != '\0') ? dir : kFontDirectory;
  return directory + "/" + (height == 8 ? kFont8 : kFont16);
}

bool LoadVgaFont(int height, CellFont& font, std::string& error) {
  const std::string path = VgaFontPath(height);
  PsfFont file;
  std::string why;
  if (!ReadPsfFont(path, file, why)) {
    error = "the VGA font " + why + " (it comes with the " + kFontPackage + " package)";
    return false;
  }
  if (!MakeCellFont(file, height == 8 ? Cp865() : nullptr, height, font, why)) {
    error = "the VGA font " + path + ": " + why;
    return false;
  }
  return true;
}
