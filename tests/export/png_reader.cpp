/*
 * Reads PNG files back for the tests, accepting only the narrow form they expect: 4-bit palette
 * pictures of 16 colours, without interlacing and with filter type 0 on each line. DecodePng walks
 * the chunks first, checking lengths and CRCs and gathering the IDAT data, and only then inflates
 * it and unpacks one palette index per pixel. The first problem ends the work with false and a
 * reason in `error`.
 */
#include "png_reader.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would overflow
// an int.
std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool Inflate(const std::string& in, std::string& out) {
  z_stream s{};
  if (inflateInit(&s) != Z_OK) return false;
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  s.avail_in = static_cast<uInt>(in.size());
  char buffer[65536];
  int result;
  do {
    s.next_out = reinterpret_cast<Bytef*>(buffer);
    s.avail_out = sizeof buffer;
    // A stream cut short ends in Z_BUF_ERROR once no progress is possible, so the loop returns
    // false instead of spinning.
    result = inflate(&s, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) {
      inflateEnd(&s);
      return false;
    }
    out.append(buffer, sizeof buffer - s.avail_out);
  } while (result != Z_STREAM_END);
  // Bytes left after the end of the zlib stream count as a failure too.
  const bool allUsed = s.avail_in == 0;
  inflateEnd(&s);
  return allUsed;
}

}  // namespace

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

bool DecodePng(const std::string& bytes, DecodedPng& png, std::string& error) {
  static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  // Clears what an earlier decode left, as chunk types and palette entries are appended.
  png = DecodedPng{};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
    error = "no PNG signature";
    return false;
  }
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t at = 8;
  std::string data;
  bool ended = false;
  while (at < bytes.size()) {
    // A chunk has 12 bytes besides its data: length, type and CRC, 4 each.
    if (bytes.size() - at < 12) {
      error = "a chunk is cut short";
      return false;
    }
    const std::uint32_t length = Be32(p + at);
    // Subtracting, after the check above, avoids a sum with `length` that could wrap.
    if (bytes.size() - at - 12 < length) {
      error = "a chunk's data is cut short";
      return false;
    }
    const std::string type(bytes.data() + at + 4, 4);
    const std::uint32_t crc = Be32(p + at + 8 + length);
    // The CRC covers the type and the data but not the length field.
    if (crc != crc32(0, p + at + 4, length + 4)) {
      error = "the CRC of " + type + " is wrong";
      return false;
    }
    const std::uint8_t* content = p + at + 8;
    png.chunkTypes.push_back(type);
    if (type == "IHDR") {
      if (png.chunkTypes.size() != 1 || length != 13) {
        error = "IHDR is not the first chunk of 13 bytes";
        return false;
      }
      png.width = static_cast<int>(Be32(content));
      png.height = static_cast<int>(Be32(content + 4));
      png.bitDepth = content[8];
      png.colourType = content[9];
      if (content[10] != 0 || content[11] != 0 || content[12] != 0) {
        error = "unknown compression, filter or interlace method";
        return false;
      }
    } else if (type == "PLTE") {
      for (std::uint32_t i = 0; i + 2 < length; i += 3) png.palette.push_back({content[i], content[i + 1], content[i + 2]});
    } else if (type == "IDAT") {
      data.append(reinterpret_cast<const char*>(content), length);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  if (!ended || png.chunkTypes.back() != "IEND") {
    error = "no IEND at the end";
    return false;
  }
  if (png.bitDepth != 4 || png.colourType != 3 || png.palette.size() != 16) {
    error = "not a 16-colour palette picture";
    return false;
  }
  std::string raw;
  if (!Inflate(data, raw)) {
    error = "the image data does not inflate";
    return false;
  }
  // One filter byte, then two pixels to a byte, rounded up: a width of 5 takes 1 + 3 = 4 bytes.
  const std::size_t lineBytes = 1 + (static_cast<std::size_t>(png.width) + 1) / 2;
  if (raw.size() != lineBytes * static_cast<std::size_t>(png.height)) {
    error = "image data of " + std::to_string(raw.size()) + " bytes for " + std::to_string(png.height) + " lines";
    return false;
  }
  png.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
  for (int y = 0; y < png.height; ++y) {
    const auto* line = reinterpret_cast<const std::uint8_t*>(raw.data()) + y * lineBytes;
    if (line[0] != 0) {
      error = "a scan line with filter type " + std::to_string(line[0]);
      return false;
    }
    for (int x = 0; x < png.width; ++x) {
      const std::uint8_t byte = line[1 + x / 2];
      // The left pixel of a pair is in the high half: 0x4F gives 4, then 15.
      png.pixels[static_cast<std::size_t>(y) * png.width + x] = (x % 2 == 0) ? byte >> 4 : byte & 0x0F;
    }
  }
  return true;
}
