// Test support: a small PNG reader of its own, strict about what the
// writer must produce (the signature, every chunk's CRC, the chunk order, a
// 16-colour palette picture, no interlace, each scan line's filter type),
// so a picture it reads is one a viewer reads the same way.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/palette.h"

struct DecodedPng {
  int width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> pixels;  // one palette index a pixel, rows from the top
  std::vector<std::string> chunkTypes;

  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Reads a PNG from its bytes; false with `error` saying what is wrong.
bool DecodePng(const std::string& bytes, DecodedPng& png, std::string& error);
std::string ReadWholeFile(const std::string& path);
