/*
 * Draws a file through DrawPicture into a temporary PNG, reads it back and decodes it, and
 * compares single character cells with the font's own bits. DrawFile reports its own failures to
 * the running test, while CheckCell returns text for the caller to judge. The fonts are loaded
 * once and shared by all callers.
 */
#include "picture_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

const PictureFonts& TestFonts() {
  static const PictureFonts fonts = [] {
    PictureFonts loaded;
    std::string error;
    if (!LoadVgaFont(16, loaded.font16, error) || !LoadVgaFont(8, loaded.font8, error)) ADD_FAILURE() << error;
    return loaded;
  }();
  return fonts;
}

DrawnFile DrawFile(const PictureRequest& request) {
  DrawnFile drawn;
  std::string name = (std::filesystem::path(testing::TempDir()) / "ansiscope-picture-XXXXXX").string();
  // mkstemp replaces the X's in place, so `name` holds the real path from here on.
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    ADD_FAILURE() << "no temporary file";
    return drawn;
  }
  PngWriter png;
  drawn.result = DrawPicture(request, TestFonts(), png, fd);
  close(fd);
  drawn.bytes = ReadWholeFile(name);
  unlink(name.c_str());
  if (drawn.result.drawn && !DecodePng(drawn.bytes, drawn.png, drawn.decodeError)) {
    ADD_FAILURE() << "the picture does not decode: " << drawn.decodeError;
  }
  return drawn;
}

std::string CheckCell(const DecodedPng& png, const CellFont& font, int cellWidth, int top, int column,
                      std::uint8_t code, std::uint8_t attribute, BlinkBit bit) {
  const int fg = attribute & 0x0F;
  // With blinking on, attribute bit 7 is no colour: 0x9F has background 1, but 9 with bright
  // backgrounds.
  const int bg = bit == BlinkBit::BrightBackground ? attribute >> 4 : (attribute >> 4) & 7;
  if (top < 0 || top + font.height > png.height || (column + 1) * cellWidth > png.width) {
    return "the cell lies outside the picture of " + std::to_string(png.width) + " x " + std::to_string(png.height);
  }
  std::string differences;
  for (int y = 0; y < font.height; ++y) {
    std::string want, got;
    for (int x = 0; x < cellWidth; ++x) {
      // Scales a cell column to one of 8 glyph columns: in a 16-pixel cell, x = 5 gives glyph
      // column 2, so each is drawn twice.
      const int glyphX = x * 8 / cellWidth;
      const bool set = (font.Row(code, y) >> (7 - glyphX)) & 1;
      want += "0123456789abcdef"[set ? fg : bg];
      got += "0123456789abcdef"[png.At(column * cellWidth + x, top + y)];
    }
    if (want != got) differences += "line " + std::to_string(y) + ": " + got + " instead of " + want + "\n";
  }
  return differences;
}
