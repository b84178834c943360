// A writer of 16-colour PNG pictures (4-bit palette, no interlace) that
// takes scan lines as they are made, so a picture of any height costs the
// memory of one stretch of lines. The height is known only at the end, so
// the picture goes into a file that can be written at any offset. A picture
// whose scan lines pass kBlocksFrom bytes is deflated in blocks on a few
// threads; a smaller one is one deflate stream, as it always was.
#pragma once

#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/block_deflate.h"
#include "platform/text/palette.h"

using Palette16 = std::array<Rgb, 16>;

class PngWriter {
 public:
  // Deflate's level. Text pictures repeat glyph lines at many distances,
  // so the fast levels, with their short searches, miss most of them:
  // measured on the samples' pictures, levels 1 to 5 give files up to 2.9,
  // 2.2, 1.9, 2.1 and 1.7 times the size of level 9's, level 6 1.35 times.
  // Level 6 with a shorter search and longer matches (deflateTune) keeps
  // within 1.32 times and costs about a sixth less time.
  static constexpr int kLevel = 6;

  // Scan lines up to this many bytes (every picture of one screen) are
  // held and deflated as one stream; beyond, the picture goes in blocks.
  static constexpr std::size_t kBlocksFrom = BlockDeflater::kBlockBytes;

  PngWriter();
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // Bytes of one scan line as WriteLines takes it: the filter byte, then two
  // pixels a byte.
  static std::size_t LineBytes(int width) { return 1 + static_cast<std::size_t>(width + 1) / 2; }

  // Starts a picture `width` pixels wide at offset 0 of `fd`. The calls
  // give the errno of a failed write, or 0.
  int Begin(int fd, int width, const Palette16& palette);
  // Appends `count` scan lines of LineBytes(width) bytes each; the first
  // byte of each is set to the filter type.
  int WriteLines(std::uint8_t* lines, int count);
  // Ends the picture and writes its height into its header.
  int Finish();
  int Height() const { return height_; }

  // The threads that deflate a tall picture's blocks (1: this thread alone);
  // the bytes written are the same whatever the count.
  void SetThreads(int threads) { threads_ = threads; }
  // Every picture as one stream, however tall: for comparison.
  void SetOneStream(bool one) { oneStream_ = one; }

 private:
  int Deflate(int flush);
  int StreamBytes(std::uint8_t* data, std::size_t size, int flush);
  int TakeCompressed(const std::uint8_t* data, std::size_t size);
  int WriteChunk(const char type[4], const std::uint8_t* data, std::size_t size);
  void Header(std::uint8_t out[25]) const;

  z_stream stream_{};
  bool ready_ = false;
  std::vector<std::uint8_t> compressed_;
  std::vector<std::uint8_t> held_;  // scan lines not yet deflated
  bool streaming_ = false;          // held_ went into stream_
  std::unique_ptr<BlockDeflater> blocks_;
  std::size_t compressedUsed_ = 0;  // of compressed_, from the blocks
  int threads_ = 1;
  bool oneStream_ = false;
  int fd_ = -1;
  int width_ = 0;
  int height_ = 0;
};
