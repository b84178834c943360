// Test support for pictures: drawing a file into a PNG in memory, and
// checking a cell of a decoded picture against what the VGA draws for a
// character and an attribute, pixel by pixel.
#pragma once

#include <string>

#include "export/render_picture.h"
#include "png_reader.h"

// The fonts as the program loads them; the test fails when they are missing.
const PictureFonts& TestFonts();

struct DrawnFile {
  PictureResult result;
  std::string bytes;  // the PNG file's bytes
  DecodedPng png;     // decoded when the result says drawn
  std::string decodeError;
};

// Draws `path` into a temporary file with DrawPicture and reads it back.
DrawnFile DrawFile(const PictureRequest& request);

// "" when the pixels of cell (column, row) of the picture (0-based; the
// cell's top line is `top`) are `code` in the colours of `attribute`,
// otherwise the lines that differ.
std::string CheckCell(const DecodedPng& png, const CellFont& font, int cellWidth, int top, int column,
                      std::uint8_t code, std::uint8_t attribute, BlinkBit bit);
