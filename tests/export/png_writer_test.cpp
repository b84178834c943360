// The PNG writer read back by the test's own strict reader: the header, the
// palette, every pixel, pictures written in pieces and over many data
// chunks; and its fast level stays near the best level's size.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "export/png_writer.h"
#include "picture_check.h"
#include "png_reader.h"

namespace {

Palette16 TestPalette() {
  Palette16 palette;
  for (int i = 0; i < 16; ++i) palette[i] = {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i), 7};
  return palette;
}

// Writes `height` lines of the pixel pattern `pixel(x, y)` in pieces of
// `piece` lines; the file's bytes.
template <typename Pixel>
std::string Write(int width, int height, int piece, Pixel pixel) {
  std::string name = (std::filesystem::path(testing::TempDir()) / "ansiscope-png-XXXXXX").string();
  const int fd = mkstemp(name.data());
  EXPECT_GE(fd, 0);
  PngWriter png;
  EXPECT_EQ(png.Begin(fd, width, TestPalette()), 0);
  const std::size_t lineBytes = PngWriter::LineBytes(width);
  for (int y0 = 0; y0 < height; y0 += piece) {
    const int count = std::min(piece, height - y0);
    std::vector<std::uint8_t> lines(lineBytes * count, 0xAA);  // filter bytes the writer must set
    for (int dy = 0; dy < count; ++dy) {
      std::uint8_t* line = &lines[dy * lineBytes + 1];
      std::fill(line, line + lineBytes - 1, 0);
      for (int x = 0; x < width; ++x) line[x / 2] |= static_cast<std::uint8_t>(pixel(x, y0 + dy) << (x % 2 == 0 ? 4 : 0));
    }
    EXPECT_EQ(png.WriteLines(lines.data(), count), 0);
  }
  EXPECT_EQ(png.Height(), height);
  EXPECT_EQ(png.Finish(), 0);
  close(fd);
  const std::string bytes = ReadWholeFile(name);
  unlink(name.c_str());
  return bytes;
}

TEST(PngWriterTest, WhatIsWrittenReadsBackPixelForPixel) {
  struct Case {
    const char* name;
    int width, height, piece;
  };
  const std::vector<Case> cases = {
      {"one picture of 640 x 400 in rows of 16 lines", 640, 400, 16},
      {"an odd width: the last byte holds one pixel", 5, 3, 1},
      {"one line at a time, tall enough for many data chunks", 640, 3000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pixel = [](int x, int y) { return static_cast<int>((x * 7 + y * 13 + (x * y) % 5) % 16); };
    const std::string bytes = Write(c.width, c.height, c.piece, pixel);
    DecodedPng png;
    std::string error;
    ASSERT_TRUE(DecodePng(bytes, png, error)) << error;
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    EXPECT_EQ(png.chunkTypes.front(), "IHDR");
    EXPECT_EQ(png.chunkTypes[1], "PLTE");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(png.palette[i], TestPalette()[i]);
    int wrong = 0;
    for (int y = 0; y < c.height && wrong < 5; ++y) {
      for (int x = 0; x < c.width && wrong < 5; ++x) {
        if (png.At(x, y) != pixel(x, y)) {
          ++wrong;
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << png.At(x, y) << ", not " << pixel(x, y);
        }
      }
    }
  }
  // Pseudo-random pixels do not compress: such a picture takes more than
  // one data chunk, and reads back all the same.
  auto noise = [](int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 2246822519u;
    h ^= h >> 15;
    h *= 2654435761u;
    return static_cast<int>((h >> 13) & 15);
  };
  DecodedPng png;
  std::string error;
  ASSERT_TRUE(DecodePng(Write(640, 1000, 16, noise), png, error)) << error;
  for (int y = 0; y < 1000; y += 97) EXPECT_EQ(png.At(y % 640, y), noise(y % 640, y));
  EXPECT_GT(std::count(png.chunkTypes.begin(), png.chunkTypes.end(), "IDAT"), 1);
}

// The level chosen must not cost much in size: the pictures of the samples
// written again by the writer stay within 1.5 times the size of their scan
// lines deflated at the best level.
TEST(PngWriterTest, ItsLevelStaysNearTheBestSize) {
  const std::filesystem::path golden = std::filesystem::path(ANSISCOPE_SOURCE_DIR) / "tests/export/golden";
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(golden)) {
    SCOPED_TRACE(entry.path().filename().string());
    DecodedPng source;
    std::string error;
    ASSERT_TRUE(DecodePng(ReadWholeFile(entry.path().string()), source, error)) << error;
    const std::string bytes = Write(source.width, source.height, 16, [&](int x, int y) { return source.At(x, y); });
    const std::size_t lineBytes = PngWriter::LineBytes(source.width);
    std::vector<std::uint8_t> raw(lineBytes * source.height, 0);
    for (int y = 0; y < source.height; ++y) {
      for (int x = 0; x < source.width; ++x) {
        raw[y * lineBytes + 1 + x / 2] |= static_cast<std::uint8_t>(source.At(x, y) << (x % 2 == 0 ? 4 : 0));
      }
    }
    uLongf best = compressBound(raw.size());
    std::vector<Bytef> out(best);
    ASSERT_EQ(compress2(out.data(), &best, raw.data(), raw.size(), 9), Z_OK);
    const std::size_t overhead = 8 + 25 + 12 + 48 + 12;  // signature, header, palette, end
    EXPECT_LE(static_cast<double>(bytes.size() - overhead), 1.5 * static_cast<double>(best))
        << bytes.size() << " bytes against " << best << " at the best level";
    ++pictures;
  }
  EXPECT_GE(pictures, 8);
}

}  // namespace
