// A writer of 16-colour PNG pictures (4-bit palette, no interlace) that
// takes scan lines as they are made, so a picture of any height costs the
// memory of one stretch of lines. A picture whose scan lines stay within
// kBlocksFrom bytes (every screen) is held whole, deflated in one call of
// libdeflate and written in one piece when it ends. A taller one is
// deflated by zlib in blocks on a few threads, each block primed with the
// 32 KB before it (which libdeflate cannot do); its height is known only at
// the end, so it goes into a file that can be written at any offset.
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

struct libdeflate_compressor;

class PngWriter {
 public:
  // libdeflate's level for a picture held whole. Measured on the samples'
  // pictures against zlib's level 9, its levels 4, 5 and 6 give files up to
  // 1.74, 1.64 and 1.41 times the size, level 7 1.31 times at 1.5 times
  // level 6's time; level 6 takes about 0.6 of the time of the zlib setting
  // below.
  static constexpr int kWholeLevel = 6;

  // zlib's level, for the blocks of a tall picture. Text pictures repeat glyph lines at many distances,
  // so the fast levels, with their short searches, miss most of them:
  // measured on the samples' pictures, levels 1 to 5 give files up to 2.9,
  // 2.2, 1.9, 2.1 and 1.7 times the size of level 9's, level 6 1.35 times.
  // Level 6 with a shorter search and longer matches (deflateTune) keeps
  // within 1.32 times and costs about a sixth less time.
  static constexpr int kLevel = 6;

  // Scan lines up to this many bytes (every picture of one screen) are
  // held and deflated whole; beyond, the picture goes in blocks.
  static constexpr std::size_t kBlocksFrom = BlockDeflater::kBlockBytes;

  PngWriter();
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // Bytes of one scan line as WriteLines takes it: the filter byte, then two
  // pixels a byte.
  static std::size_t LineBytes(int width) { return 1 + static_cast<std::size_t>(width + 1) / 2; }

  // Starts a picture `width` pixels wide at offset 0 of `fd`, which nothing
  // else writes until Finish. The calls give the errno of a failed write, or 0.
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
  // A tall picture as one zlib stream instead of blocks: for comparison.
  void SetOneStream(bool one) { oneStream_ = one; }

 private:
  struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const;
  };

  int FinishWhole();
  int StartTall();
  int Deflate(int flush);
  int StreamBytes(std::uint8_t* data, std::size_t size, int flush);
  int TakeCompressed(const std::uint8_t* data, std::size_t size);
  int WriteChunk(const char type[4], const std::uint8_t* data, std::size_t size);
  // The signature, the header (with the height so far) and the palette.
  void AppendStart(std::vector<std::uint8_t>& out) const;

  std::unique_ptr<libdeflate_compressor, CompressorFree> compressor_;  // made for the first picture
  std::unique_ptr<std::uint8_t[]> wholeDeflated_;  // a whole picture's data, deflated
  std::size_t wholeDeflatedBytes_ = 0;
  std::vector<std::uint8_t> whole_;  // a whole picture's file
  z_stream stream_{};
  bool streamReady_ = false;  // made for the first tall picture that needs it
  std::vector<std::uint8_t> compressed_;
  std::vector<std::uint8_t> held_;  // scan lines not yet deflated
  bool streaming_ = false;          // held_ went into stream_
  Palette16 palette_{};
  std::unique_ptr<BlockDeflater> blocks_;
  std::size_t compressedUsed_ = 0;  // of compressed_, from the blocks
  int threads_ = 1;
  bool oneStream_ = false;
  int fd_ = -1;
  int width_ = 0;
  int height_ = 0;
};
