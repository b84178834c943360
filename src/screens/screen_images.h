// The stored pictures as the program carries them: encoded at build time
// from src/screens/art by tools/picture_encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class ImageEncoding { CrunchedImage, RawImage };

struct ScreenImage {
  int number;
  ImageEncoding encoding;
  int rows;
  int topRow;
  std::span<const std::uint8_t> bytes;
};

// Picture `number`, or nullptr outside 1-57.
const ScreenImage* FindScreenImage(int number);
