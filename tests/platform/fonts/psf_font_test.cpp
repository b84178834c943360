// The console font reader on crafted fonts of both versions, and the VGA
// fonts made from the system's files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <set>
#include <vector>

#include <unistd.h>

#include "platform/fonts/psf_font.h"
#include "platform/fonts/vga_font.h"
#include "platform/text/cp437.h"

namespace {

// A glyph whose rows all hold its own number: a mix-up of glyphs shows.
std::string Glyphs(int count, int height, int bytesPerRow = 1) {
  std::string out;
  for (int g = 0; g < count; ++g) {
    for (int i = 0; i < height * bytesPerRow; ++i) out.push_back(static_cast<char>(g & 0xFF));
  }
  return out;
}

std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

std::string Psf1(std::uint8_t mode, int height, const std::string& table) {
  const int count = (mode & 1) ? 512 : 256;
  return std::string("\x36\x04", 2) + static_cast<char>(mode) + static_cast<char>(height) + Glyphs(count, height) + table;
}

// A version 1 table: glyph 0 names U+263A, glyph 1 names 'A' and then a
// sequence that must be skipped (A with a combining ring), glyph 2 names
// U+00C5; every other glyph names nothing.
std::string Psf1Table(int count) {
  std::string t = Le16(0x263A) + Le16(0xFFFF);
  t += Le16('A') + Le16(0xFFFE) + Le16('B') + Le16(0x030A) + Le16(0xFFFF);
  t += Le16(0x00C5) + Le16(0xFFFF);
  for (int g = 3; g < count; ++g) t += Le16(0xFFFF);
  return t;
}

std::string Psf2(int count, int width, int height, bool table, const std::string& tableBytes,
                 int glyphBytesOverride = -1) {
  const int bytesPerRow = (width + 7) / 8;
  const int glyphBytes = glyphBytesOverride >= 0 ? glyphBytesOverride : bytesPerRow * height;
  std::string h = "\x72\xB5\x4A\x86";
  h += Le32(0) + Le32(32) + Le32(table ? 1 : 0) + Le32(count) + Le32(glyphBytes) + Le32(height) + Le32(width);
  return h + Glyphs(count, height, bytesPerRow) + tableBytes;
}

// Glyph 0: U+2592 and a sequence; glyph 1: 'A' and U+0391 (Greek Alpha,
// the same glyph); glyph 2: U+00E9 written as two UTF-8 bytes.
std::string Psf2Table(int count) {
  std::string t = "\xE2\x96\x92\xFE" "e\xCC\x81\xFF";
  t += "A\xCE\x91\xFF";
  t += "\xC3\xA9\xFF";
  for (int g = 3; g < count; ++g) t += "\xFF";
  return t;
}

TEST(PsfFontTest, ReadsBothVersionsAndTheirTables) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    int width, height, count;
    std::vector<std::pair<char32_t, int>> glyphOf;  // a glyph of -1 must be missing
    const char* error;
  };
  const std::string psf1 = Psf1(0x02, 16, Psf1Table(256));
  const std::vector<Case> cases = {
      {"version 1, no table", Psf1(0x00, 8, ""), true, 8, 8, 256, {{'A', -1}}, ""},
      {"version 1 with a table; sequences skipped", psf1, true, 8, 16, 256,
       {{0x263A, 0}, {'A', 1}, {'B', -1}, {0x030A, -1}, {0x00C5, 2}}, ""},
      {"version 1, 512 glyphs", Psf1(0x03, 14, Psf1Table(512)), true, 8, 14, 512, {{0x00C5, 2}}, ""},
      {"version 2 with a UTF-8 table", Psf2(256, 8, 16, true, Psf2Table(256)), true, 8, 16, 256,
       {{0x2592, 0}, {'A', 1}, {0x0391, 1}, {0x00E9, 2}, {'e', -1}, {0x0301, -1}}, ""},
      {"version 2, 12 pixels wide", Psf2(16, 12, 6, false, ""), true, 12, 6, 16, {}, ""},
      {"not a font", "hello, world", false, 0, 0, 0, {}, "not a PC Screen Font"},
      {"version 1 header cut short", std::string("\x36\x04\x00", 3), false, 0, 0, 0, {}, "cut short"},
      {"version 1 glyphs cut short", Psf1(0x00, 16, "").substr(0, 4 + 255 * 16), false, 0, 0, 0, {}, "cut short"},
      {"version 2 header cut short", Psf2(4, 8, 8, false, "").substr(0, 20), false, 0, 0, 0, {}, "cut short"},
      {"version 2 glyphs cut short", Psf2(256, 8, 16, false, "").substr(0, 32 + 100), false, 0, 0, 0, {}, "cut short"},
      {"version 2 glyph size that does not fit", Psf2(4, 8, 8, false, "", 9), false, 0, 0, 0, {}, "glyph size"},
      {"version 2 glyphs 0 wide", Psf2(4, 0, 8, false, ""), false, 0, 0, 0, {}, "pixels"},
      {"height 0", Psf1(0x00, 0, ""), false, 0, 0, 0, {}, "pixels high"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PsfFont font;
    std::string error;
    ASSERT_EQ(ParsePsfFont(c.bytes, font, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(font.width, c.width);
    EXPECT_EQ(font.height, c.height);
    EXPECT_EQ(font.glyphCount, c.count);
    for (auto [u, glyph] : c.glyphOf) {
      const auto it = font.glyphOf.find(u);
      if (glyph < 0) {
        EXPECT_EQ(it, font.glyphOf.end()) << std::hex << static_cast<unsigned>(u);
      } else {
        ASSERT_NE(it, font.glyphOf.end()) << std::hex << static_cast<unsigned>(u);
        EXPECT_EQ(it->second, glyph) << std::hex << static_cast<unsigned>(u);
      }
    }
    // Each glyph's rows are its own: the bitmaps were taken from the right place.
    for (int g : {0, 1, c.count - 1}) EXPECT_EQ(*font.GlyphRow(g, c.height - 1), g & 0xFF) << g;
  }
}

class FontFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(testing::TempDir()) / ("ansiscope-fonts-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void WritePlain(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  void WriteGzip(const std::string& name, const std::string& bytes) const {
    gzFile f = gzopen(Path(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    gzclose(f);
  }
  std::filesystem::path dir_;
};

TEST_F(FontFileTest, ReadsPlainAndGzipFilesAlikeAndNamesTheFileItCannotRead) {
  const std::string bytes = Psf2(256, 8, 16, true, Psf2Table(256));
  WritePlain("plain.psf", bytes);
  WriteGzip("packed.psf.gz", bytes);
  PsfFont plain, packed;
  std::string error;
  ASSERT_TRUE(ReadPsfFont(Path("plain.psf"), plain, error)) << error;
  ASSERT_TRUE(ReadPsfFont(Path("packed.psf.gz"), packed, error)) << error;
  EXPECT_EQ(plain.bitmaps, packed.bitmaps);
  EXPECT_EQ(plain.glyphOf, packed.glyphOf);

  PsfFont none;
  EXPECT_FALSE(ReadPsfFont(Path("missing.psf.gz"), none, error));
  EXPECT_NE(error.find(Path("missing.psf.gz")), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  WriteGzip("text.psf.gz", "not a font at all");
  EXPECT_FALSE(ReadPsfFont(Path("text.psf.gz"), none, error));
  EXPECT_NE(error.find("not a PC Screen Font"), std::string::npos) << error;
}

TEST_F(FontFileTest, AMissingFontIsAClearErrorNamingThePackage) {
  setenv("ANSISCOPE_FONT_DIR", dir_.c_str(), 1);
  CellFont font;
  std::string error;
  EXPECT_FALSE(LoadVgaFont(16, font, error));
  EXPECT_NE(error.find(VgaFontPath(16)), std::string::npos) << error;
  EXPECT_NE(error.find("console-data"), std::string::npos) << error;
  EXPECT_EQ(VgaFontPath(8).rfind(dir_.string(), 0), 0u) << VgaFontPath(8);
}

TEST(VgaFontTest, CodesTakeTheGlyphTheTableGivesTheirCharacter) {
  // Glyph g is in the font at position 255 - g, and the table says so: a
  // reader that took the glyphs in file order would draw code c as 255 - c.
  std::string table;
  for (int g = 0; g < 256; ++g) {
    const char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(255 - g));
    std::string utf8;
    if (u < 0x80) utf8 = static_cast<char>(u);
    else if (u < 0x800) utf8 = {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))};
    else utf8 = {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)), static_cast<char>(0x80 | (u & 0x3F))};
    table += utf8 + "\xFF";
  }
  PsfFont file;
  std::string error;
  ASSERT_TRUE(ParsePsfFont(Psf2(256, 8, 8, true, table), file, error)) << error;
  CellFont font;
  ASSERT_TRUE(MakeCellFont(file, nullptr, 8, font, error)) << error;
  EXPECT_EQ(font.drawnHere, 0);
  for (int code : {0x01, 0x41, 0xB0, 0xDB, 0xFE}) EXPECT_EQ(font.Row(static_cast<std::uint8_t>(code), 3), 255 - code) << code;
  EXPECT_EQ(font.Row(0, 0), 255 - 0x20) << "code 0 is the space's glyph";

  // A file without a table is read in the order it is said to hold.
  ASSERT_TRUE(ParsePsfFont(Psf1(0x00, 8, ""), file, error));
  std::vector<char32_t> reversed(256);
  for (int i = 0; i < 256; ++i) reversed[i] = Cp437ToUnicode(static_cast<std::uint8_t>(255 - i));
  reversed[255] = 0;  // code 0's own place names nothing: it takes the space
  ASSERT_TRUE(MakeCellFont(file, reversed.data(), 8, font, error)) << error;
  EXPECT_EQ(font.Row(0x41, 0), 255 - 0x41);
  EXPECT_EQ(font.Row(0x00, 0), 255 - 0x20);

  // A character neither the file nor this program has is an error naming it.
  ASSERT_TRUE(ParsePsfFont(Psf2(256, 8, 8, true, Psf2Table(256)), file, error));
  EXPECT_FALSE(MakeCellFont(file, nullptr, 8, font, error));
  EXPECT_NE(error.find("U+"), std::string::npos) << error;
  // And a font of the wrong size is refused.
  ASSERT_TRUE(ParsePsfFont(Psf1(0x00, 14, ""), file, error));
  EXPECT_FALSE(MakeCellFont(file, reversed.data(), 16, font, error));
}

// The system's files, as the program reads them.
TEST(VgaFontTest, TheInstalledFontsGiveAllOfCodePage437) {
  for (int height : {16, 8}) {
    SCOPED_TRACE(height);
    CellFont font;
    std::string error;
    ASSERT_TRUE(LoadVgaFont(height, font, error)) << error;
    EXPECT_EQ(font.height, height);
    // The 8x16 file has every glyph; the 8x8 one lacks the cent, the yen
    // and the right guillemet.
    EXPECT_EQ(font.drawnHere, height == 16 ? 0 : 3);
    for (int y = 0; y < height; ++y) {
      EXPECT_EQ(font.Row(0xDB, y), 0xFF) << "the full block, row " << y;
      EXPECT_EQ(font.Row(0x20, y), 0x00) << "the space, row " << y;
      EXPECT_EQ(font.Row(0x00, y), 0x00) << "code 0, row " << y;
    }
    // The lower half block: the bottom rows set, the top ones clear.
    EXPECT_EQ(font.Row(0xDC, 0), 0x00);
    EXPECT_EQ(font.Row(0xDC, height - 1), 0xFF);
    // The left half block: the four left pixels.
    EXPECT_EQ(font.Row(0xDD, height / 2), 0xF0);
    // Every code has a glyph of its own, bar the blanks (0, space, 255)
    // and the shades' look-alikes: at least 250 different bitmaps.
    std::set<std::string> distinct;
    for (int code = 0; code < 256; ++code) {
      distinct.insert(std::string(reinterpret_cast<const char*>(&font.rows[code * kTallestGlyph]), height));
    }
    EXPECT_GE(distinct.size(), 250u);
  }
}

}  // namespace
