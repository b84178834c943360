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
// `piece` lines, with the writer set up by `setUp`; the file's bytes.
template <typename Pixel, typename SetUp>
std::string Write(int width, int height, int piece, Pixel pixel, SetUp setUp) {
  std::string name = (std::filesystem::path(testing::TempDir()) / "ansiscope-png-XXXXXX").string();
  const int fd = mkstemp(name.data());
  EXPECT_GE(fd, 0);
  PngWriter png;
  setUp(png);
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

template <typename Pixel>
std::string Write(int width, int height, int piece, Pixel pixel) {
  return Write(width, height, piece, pixel, [](PngWriter&) {});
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

// A picture like a text screen's: each cell of 8 x 16 pixels shows one of
// 40 glyphs (rows of bits made from the glyph and the line) in one of 16
// colours on another, the cells chosen by a hash, so lines repeat at many
// distances as art's do, and no two stretches of the picture are the same.
int TextLike(int x, int y) {
  const std::uint32_t cell = static_cast<std::uint32_t>(x / 8) * 2654435761u ^ static_cast<std::uint32_t>(y / 16) * 40503u;
  const std::uint32_t mixed = (cell ^ (cell >> 13)) * 2246822519u;
  const std::uint32_t glyph = (mixed >> 7) % 40;
  const std::uint32_t bits = (glyph * 0x9E3779B1u >> (y % 16)) & 0xFF;
  const bool on = ((bits >> (x % 8)) & 1) != 0;
  const int colour = static_cast<int>((mixed >> 17) & 15);
  return on ? colour : (colour + 1 + static_cast<int>((mixed >> 21) % 3)) % 16;
}

void ExpectPixels(const DecodedPng& png, int width, int height, int (*pixel)(int, int)) {
  ASSERT_EQ(png.width, width);
  ASSERT_EQ(png.height, height);
  int wrong = 0;
  for (int y = 0; y < height && wrong < 5; ++y) {
    for (int x = 0; x < width && wrong < 5; ++x) {
      if (png.At(x, y) != pixel(x, y)) {
        ++wrong;
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << png.At(x, y) << ", not " << pixel(x, y);
      }
    }
  }
}

std::size_t BestLevelSize(int width, int height, int (*pixel)(int, int)) {
  const std::size_t lineBytes = PngWriter::LineBytes(width);
  std::vector<std::uint8_t> raw(lineBytes * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) raw[y * lineBytes + 1 + x / 2] |= static_cast<std::uint8_t>(pixel(x, y) << (x % 2 == 0 ? 4 : 0));
  }
  uLongf best = compressBound(raw.size());
  std::vector<Bytef> out(best);
  EXPECT_EQ(compress2(out.data(), &best, raw.data(), raw.size(), 9), Z_OK);
  return best;
}

// A tall picture, past the mark by several blocks, is deflated in blocks:
// it reads back line for line, its bytes are not the single stream's, and
// they are the same on one thread, on two, on many and from run to run,
// and stay within 1.5 times the best level's size.
TEST(PngWriterTest, ATallPictureInBlocksIsTheSameOnAnyThreads) {
  constexpr int kWidth = 640;
  const int height = static_cast<int>(6 * PngWriter::kBlocksFrom / PngWriter::LineBytes(kWidth)) + 37;
  auto threads = [](int count) { return [count](PngWriter& png) { png.SetThreads(count); }; };
  const std::string one = Write(kWidth, height, 16, TextLike, threads(1));
  DecodedPng png;
  std::string error;
  ASSERT_TRUE(DecodePng(one, png, error)) << error;
  ExpectPixels(png, kWidth, height, TextLike);

  const std::string single = Write(kWidth, height, 16, TextLike, [](PngWriter& w) { w.SetOneStream(true); });
  EXPECT_NE(single, one) << "the tall picture was not deflated in blocks";

  struct Case {
    const char* name;
    int threads, piece;
  };
  const std::vector<Case> cases = {
      {"two threads", 2, 16},
      {"many threads", 16, 16},
      {"many threads again", 16, 16},
      {"three threads, lines one at a time", 3, 1},
      {"many threads, the lines in one piece", 16, height},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Write(kWidth, height, c.piece, TextLike, threads(c.threads)) == one);
  }

  const std::size_t overhead = 8 + 25 + 12 + 48 + 12;
  const std::size_t best = BestLevelSize(kWidth, height, TextLike);
  EXPECT_LE(static_cast<double>(one.size() - overhead), 1.5 * static_cast<double>(best))
      << one.size() << " bytes against " << best << " at the best level";
}

// Scan lines of just the mark's bytes stay one stream (the bytes of the
// writer that never uses blocks); one line more goes in blocks, and both
// read back line for line. Lines of 1024 bytes meet the mark exactly.
TEST(PngWriterTest, TheMarkBetweenOneStreamAndBlocks) {
  constexpr int kWidth = 2046;
  ASSERT_EQ(PngWriter::kBlocksFrom % PngWriter::LineBytes(kWidth), 0u);
  const int below = static_cast<int>(PngWriter::kBlocksFrom / PngWriter::LineBytes(kWidth));
  struct Case {
    const char* name;
    int height;
    bool blocks;
  };
  const std::vector<Case> cases = {
      {"just below the mark", below, false},
      {"just above the mark", below + 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string written = Write(kWidth, c.height, 16, TextLike, [](PngWriter& png) { png.SetThreads(4); });
    const std::string single = Write(kWidth, c.height, 16, TextLike, [](PngWriter& png) { png.SetOneStream(true); });
    EXPECT_EQ(written != single, c.blocks);
    DecodedPng png;
    std::string error;
    ASSERT_TRUE(DecodePng(written, png, error)) << error;
    ExpectPixels(png, kWidth, c.height, TextLike);
  }
}

}  // namespace
