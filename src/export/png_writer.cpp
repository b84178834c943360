#include "export/png_writer.h"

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
// The search of deflate's level 6 (good 8, lazy 16, nice 128, chain 128)
// cut to 64 candidates but taking matches of any length.
constexpr DeflateSearch kSearch = {PngWriter::kLevel, 8, 8, 258, 64};

void Put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// A chunk: length, type, data and the CRC of type and data, in one buffer.
void MakeChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t size) {
  out.resize(12 + size);
  Put32(out.data(), static_cast<std::uint32_t>(size));
  std::memcpy(out.data() + 4, type, 4);
  if (size != 0) std::memcpy(out.data() + 8, data, size);
  const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + 4, static_cast<uInt>(4 + size));
  Put32(out.data() + 8 + size, static_cast<std::uint32_t>(crc));
}

}  // namespace

PngWriter::PngWriter() {
  // Palette pictures deflate best unfiltered and with the whole window.
  ready_ = deflateInit2(&stream_, kLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  compressed_.resize(kChunkData);
}

PngWriter::~PngWriter() {
  if (ready_) deflateEnd(&stream_);
}

void PngWriter::Header(std::uint8_t out[25]) const {
  std::uint8_t data[13];
  Put32(data, static_cast<std::uint32_t>(width_));
  Put32(data + 4, static_cast<std::uint32_t>(height_));
  data[8] = kBitDepth;
  data[9] = kPaletteColour;
  data[10] = 0;  // deflate
  data[11] = 0;  // adaptive filtering, of which only "none" is used
  data[12] = 0;  // no interlace
  std::vector<std::uint8_t> chunk;
  MakeChunk(chunk, "IHDR", data, sizeof data);
  std::memcpy(out, chunk.data(), 25);
}

int PngWriter::WriteChunk(const char type[4], const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> chunk;
  MakeChunk(chunk, type, data, size);
  return WriteAll(fd_, chunk.data(), chunk.size());
}

int PngWriter::Begin(int fd, int width, const Palette16& palette) {
  if (!ready_) return ENOMEM;
  fd_ = fd;
  width_ = width;
  height_ = 0;
  deflateReset(&stream_);
  deflateTune(&stream_, kSearch.goodLength, kSearch.maxLazy, kSearch.niceLength,
              kSearch.maxChain);  // the reset forgets it
  held_.clear();
  streaming_ = false;
  blocks_.reset();
  compressedUsed_ = 0;
  stream_.next_out = compressed_.data();
  stream_.avail_out = static_cast<uInt>(compressed_.size());
  if (const int error = WriteAll(fd_, kSignature, sizeof kSignature); error != 0) return error;
  std::uint8_t header[25];
  Header(header);
  if (const int error = WriteAll(fd_, header, sizeof header); error != 0) return error;
  std::uint8_t colours[3 * 16];
  for (int i = 0; i < 16; ++i) {
    colours[3 * i] = palette[i].r;
    colours[3 * i + 1] = palette[i].g;
    colours[3 * i + 2] = palette[i].b;
  }
  return WriteChunk("PLTE", colours, sizeof colours);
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
      const std::size_t used = compressed_.size() - stream_.avail_out;
      if (used != 0) {
        if (const int error = WriteChunk("IDAT", compressed_.data(), used); error != 0) return error;
      }
      stream_.next_out = compressed_.data();
      stream_.avail_out = static_cast<uInt>(compressed_.size());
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
    const std::size_t take = std::min(size, compressed_.size() - compressedUsed_);
    std::memcpy(compressed_.data() + compressedUsed_, data, take);
    compressedUsed_ += take;
    data += take;
    size -= take;
    if (compressedUsed_ == compressed_.size()) {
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
  // tall (they pass the mark), so a small one is deflated as it always was.
  held_.insert(held_.end(), lines, lines + size);
  if (held_.size() <= kBlocksFrom) return 0;
  int error = 0;
  if (oneStream_) {
    streaming_ = true;
    error = StreamBytes(held_.data(), held_.size(), Z_NO_FLUSH);
  } else {
    blocks_ = std::make_unique<BlockDeflater>(
        threads_, kSearch, [this](const std::uint8_t* data, std::size_t bytes) { return TakeCompressed(data, bytes); });
    error = blocks_->Add(held_.data(), held_.size());
  }
  held_.clear();
  held_.shrink_to_fit();
  return error;
}

int PngWriter::Finish() {
  if (blocks_) {
    int error = blocks_->Finish();
    blocks_.reset();  // its threads end with the picture
    if (error == 0 && compressedUsed_ != 0) error = WriteChunk("IDAT", compressed_.data(), compressedUsed_);
    compressedUsed_ = 0;
    if (error != 0) return error;
  } else {
    std::uint8_t* data = streaming_ ? nullptr : held_.data();
    const std::size_t size = streaming_ ? 0 : held_.size();
    const int error = StreamBytes(data, size, Z_FINISH);
    held_.clear();
    if (error != 0) return error;
  }
  if (const int error = WriteChunk("IEND", nullptr, 0); error != 0) return error;
  std::uint8_t header[25];
  Header(header);
  const ssize_t wrote = ::pwrite(fd_, header, sizeof header, kHeaderChunkAt);
  if (wrote < 0) return errno;
  if (wrote != static_cast<ssize_t>(sizeof header)) return EIO;
  return 0;
}
