#include "export/png_writer.h"

#include <libdeflate.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/machine/write_all.h"

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkData = 64 * 1024;
constexpr std::uint8_t kBitDepth = 4;
constexpr std::uint8_t kPaletteColour = 3;
constexpr std::uint8_t kFilterNone = 0;
constexpr off_t kHeaderChunkAt = sizeof kSignature;
constexpr std::size_t kRowLines = 16;  // the scan lines of the tallest row of cells
// The search of deflate's level 6 (good 8, lazy 16, nice 128, chain 128)
// cut to 64 candidates but taking matches of any length.
constexpr DeflateSearch kSearch = {PngWriter::kLevel, 8, 8, 258, 64};

void Put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

constexpr std::size_t kHeaderChunkBytes = 12 + 13;

// Appends a chunk: length, type, data and the CRC of type and data.
void AppendChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t size) {
  const std::size_t at = out.size();
  out.resize(at + 12 + size);
  std::uint8_t* chunk = out.data() + at;
  Put32(chunk, static_cast<std::uint32_t>(size));
  std::memcpy(chunk + 4, type, 4);
  if (size != 0) std::memcpy(chunk + 8, data, size);
  const uLong crc = crc32(crc32(0, nullptr, 0), chunk + 4, static_cast<uInt>(4 + size));
  Put32(chunk + 8 + size, static_cast<std::uint32_t>(crc));
}

}  // namespace

void PngWriter::CompressorFree::operator()(libdeflate_compressor* compressor) const {
  libdeflate_free_compressor(compressor);
}

PngWriter::PngWriter() { compressed_.resize(kChunkData); }

PngWriter::~PngWriter() {
  if (streamReady_) deflateEnd(&stream_);
}

void PngWriter::AppendStart(std::vector<std::uint8_t>& out) const {
  out.insert(out.end(), kSignature, kSignature + sizeof kSignature);
  std::uint8_t header[13];
  Put32(header, static_cast<std::uint32_t>(width_));
  Put32(header + 4, static_cast<std::uint32_t>(height_));
  header[8] = kBitDepth;
  header[9] = kPaletteColour;
  header[10] = 0;  // deflate
  header[11] = 0;  // adaptive filtering, of which only "none" is used
  header[12] = 0;  // no interlace
  AppendChunk(out, "IHDR", header, sizeof header);
  std::uint8_t colours[3 * 16];
  for (int i = 0; i < 16; ++i) {
    colours[3 * i] = palette_[i].r;
    colours[3 * i + 1] = palette_[i].g;
    colours[3 * i + 2] = palette_[i].b;
  }
  AppendChunk(out, "PLTE", colours, sizeof colours);
}

int PngWriter::WriteChunk(const char type[4], const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> chunk;
  AppendChunk(chunk, type, data, size);
  return WriteAll(fd_, chunk.data(), chunk.size());
}

int PngWriter::Begin(int fd, int width, const Palette16& palette) {
  fd_ = fd;
  width_ = width;
  height_ = 0;
  palette_ = palette;
  held_.clear();
  // Room for the lines up to the mark and a row of cells' past it: held_
  // never grows by copying itself, and the pages it does not reach are
  // never touched.
  held_.reserve(kBlocksFrom + kRowLines * LineBytes(width));
  streaming_ = false;
  blocks_.reset();
  compressedUsed_ = 0;
  return 0;
}

// A picture that passed the mark: its start goes into the file (the height
// is written again at the end) and its scan lines into blocks, or with
// oneStream_ into zlib's stream.
int PngWriter::StartTall() {
  std::vector<std::uint8_t> start;
  AppendStart(start);
  if (const int error = WriteAll(fd_, start.data(), start.size()); error != 0) return error;
  if (!oneStream_) {
    blocks_ = std::make_unique<BlockDeflater>(
        threads_, kSearch, [this](const std::uint8_t* data, std::size_t bytes) { return TakeCompressed(data, bytes); });
    return blocks_->Add(held_.data(), held_.size());
  }
  // Palette pictures deflate best unfiltered and with the whole window.
  if (!streamReady_) {
    if (deflateInit2(&stream_, kLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return ENOMEM;
    streamReady_ = true;
  }
  deflateReset(&stream_);
  deflateTune(&stream_, kSearch.goodLength, kSearch.maxLazy, kSearch.niceLength,
              kSearch.maxChain);  // the reset forgets it
  stream_.next_out = compressed_.data();
  stream_.avail_out = static_cast<uInt>(compressed_.size());
  streaming_ = true;
  return StreamBytes(held_.data(), held_.size(), Z_NO_FLUSH);
}

// The picture held whole, as one zlib stream from libdeflate in data chunks
// of kChunkData bytes, and the whole file in one write.
int PngWriter::FinishWhole() {
  if (!compressor_) compressor_.reset(libdeflate_alloc_compressor(kWholeLevel));
  if (!compressor_) return ENOMEM;
  // The bound is many times what a picture deflates to: its buffer is left
  // unset, so that the pages deflate never writes are never touched.
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor_.get(), held_.size());
  if (wholeDeflatedBytes_ < bound) {
    wholeDeflated_.reset(new std::uint8_t[bound]);
    wholeDeflatedBytes_ = bound;
  }
  const std::size_t size =
      libdeflate_zlib_compress(compressor_.get(), held_.data(), held_.size(), wholeDeflated_.get(), bound);
  if (size == 0) return EOVERFLOW;  // the bound is always room enough
  held_.clear();
  whole_.clear();
  const std::size_t chunks = (size + kChunkData - 1) / kChunkData;
  whole_.reserve(sizeof kSignature + kHeaderChunkBytes + 12 + 3 * 16 + 12 * (chunks + 1) + size);
  AppendStart(whole_);
  for (std::size_t at = 0; at < size; at += kChunkData) {
    AppendChunk(whole_, "IDAT", wholeDeflated_.get() + at, std::min(kChunkData, size - at));
  }
  AppendChunk(whole_, "IEND", nullptr, 0);
  return WriteAll(fd_, whole_.data(), whole_.size());
}

// Runs deflate over what it has been given, writing a data chunk each time
// its output buffer fills, and the rest when the picture ends.
int PngWriter::Deflate(int flush) {
  for (;;) {
    const int result = deflate(&stream_, flush);
    if (result == Z_STREAM_ERROR) return EINVAL;
    const bool full = stream_.avail_out == 0;
    const bool done = flush == Z_FINISH ? result == Z_STREAM_END : stream_.avail_in == 0 && !full;
    if (full || (done && flush == Z_FINISH)) {
      const std::size_t used = kChunkData - stream_.avail_out;
      if (used != 0) {
        if (const int error = WriteChunk("IDAT", compressed_.data(), used); error != 0) return error;
      }
      stream_.next_out = compressed_.data();
      stream_.avail_out = static_cast<uInt>(kChunkData);
    }
    if (done) return 0;
  }
}

int PngWriter::StreamBytes(std::uint8_t* data, std::size_t size, int flush) {
  if (size > std::numeric_limits<uInt>::max()) return EOVERFLOW;
  stream_.next_in = data;
  stream_.avail_in = static_cast<uInt>(size);
  return Deflate(flush);
}

// The blocks' output, in data chunks of the same size as the stream's.
int PngWriter::TakeCompressed(const std::uint8_t* data, std::size_t size) {
  while (size != 0) {
    const std::size_t take = std::min(size, kChunkData - compressedUsed_);
    std::memcpy(compressed_.data() + compressedUsed_, data, take);
    compressedUsed_ += take;
    data += take;
    size -= take;
    if (compressedUsed_ == kChunkData) {
      if (const int error = WriteChunk("IDAT", compressed_.data(), compressedUsed_); error != 0) return error;
      compressedUsed_ = 0;
    }
  }
  return 0;
}

int PngWriter::WriteLines(std::uint8_t* lines, int count) {
  const std::size_t lineBytes = LineBytes(width_);
  for (int i = 0; i < count; ++i) lines[i * lineBytes] = kFilterNone;
  const std::size_t size = lineBytes * static_cast<std::size_t>(count);
  height_ += count;
  if (blocks_) return blocks_->Add(lines, size);
  if (streaming_) return StreamBytes(lines, size, Z_NO_FLUSH);
  // The lines are held until the picture is known to be small (it ends) or
  // tall (they pass the mark).
  held_.insert(held_.end(), lines, lines + size);
  if (held_.size() <= kBlocksFrom) return 0;
  const int error = StartTall();
  held_.clear();
  held_.shrink_to_fit();
  return error;
}

int PngWriter::Finish() {
  if (!blocks_ && !streaming_) return FinishWhole();
  if (blocks_) {
    int error = blocks_->Finish();
    blocks_.reset();  // its threads end with the picture
    if (error == 0 && compressedUsed_ != 0) error = WriteChunk("IDAT", compressed_.data(), compressedUsed_);
    compressedUsed_ = 0;
    if (error != 0) return error;
  } else if (const int error = StreamBytes(nullptr, 0, Z_FINISH); error != 0) {
    return error;
  }
  if (const int error = WriteChunk("IEND", nullptr, 0); error != 0) return error;
  std::vector<std::uint8_t> start;
  AppendStart(start);
  const std::uint8_t* header = start.data() + kHeaderChunkAt;
  const ssize_t wrote = ::pwrite(fd_, header, kHeaderChunkBytes, kHeaderChunkAt);
  if (wrote < 0) return errno;
  if (wrote != static_cast<ssize_t>(kHeaderChunkBytes)) return EIO;
  return 0;
}
