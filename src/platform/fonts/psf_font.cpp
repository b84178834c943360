/*
 * Reads a PC Screen Font of version 1 or 2, plain or gzip'd, into a PsfFont. ReadPsfFont unpacks
 * the file into memory and passes it to ParsePsfFont, which picks the version by its magic bytes.
 * Either parser checks the header first, then has TakeBitmaps copy the glyphs, and last reads the
 * Unicode table, if there is one, into glyphOf. The order matters: the table is found just behind
 * the bitmaps, and its readers stop at glyphCount.
 */
#include "platform/fonts/psf_font.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr std::uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint8_t kPsf1Has512 = 0x01;
constexpr std::uint8_t kPsf1HasTable = 0x02 | 0x04;  // a table, with or without sequences
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::uint16_t kPsf1Separator = 0xFFFF;
constexpr std::uint16_t kPsf1SequenceStart = 0xFFFE;
constexpr std::uint8_t kPsf2Separator = 0xFF;
constexpr std::uint8_t kPsf2SequenceStart = 0xFE;
// A console font is a few kilobytes; the limits keep a hostile file (or a
// gzip bomb) from taking the memory.
constexpr std::size_t kLargestFontFile = 4u << 20;
constexpr int kLargestGlyph = 64;
constexpr int kMostGlyphs = 65536;

// The top byte is widened to unsigned before the shift, since 0x80 or more shifted by 24 does not
// fit a signed int.
std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

const std::uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// One UTF-8 character from the table of a version 2 font; 0 bytes taken
// when the bytes there are no well-formed character.
std::size_t DecodeUtf8(const std::uint8_t* p, std::size_t left, char32_t& out) {
  // Needs at least one byte at `p`. `out` may hold a partial value when 0 is returned, so it
  // counts only with a length.
  const std::uint8_t lead = p[0];
  std::size_t length;
  if (lead < 0x80) {
    out = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    out = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    out = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    out = lead & 0x07;
  } else {
    return 0;
  }
  if (left < length) return 0;
  // Each continuation byte adds six bits: E2 96 88 goes from 0x02 to 0x96 to 0x2588.
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    out = (out << 6) | (p[i] & 0x3F);
  }
  return length;
}

void Note(PsfFont& font, char32_t u, int glyph) { font.glyphOf.emplace(u, glyph); }

// Version 1 table: per glyph, 16-bit characters up to 0xFFFF; after a
// 0xFFFE come sequences (a character with its combining marks), which no
// single cell draws and so are skipped.
void ReadPsf1Table(const std::uint8_t* p, std::size_t size, PsfFont& font) {
  int glyph = 0;
  bool inSequences = false;
  // Stops at a lone last byte, and after the last glyph's separator, so no entry can name a glyph
  // the font does not have.
  for (std::size_t i = 0; i + 1 < size && glyph < font.glyphCount; i += 2) {
    const std::uint16_t u = static_cast<std::uint16_t>(p[i] | (p[i + 1] << 8));
    if (u == kPsf1Separator) {
      // Glyphs are not numbered in the table; their order alone tells them apart, so an empty
      // entry still needs its separator.
      ++glyph;
      inSequences = false;
    } else if (u == kPsf1SequenceStart) {
      inSequences = true;
    } else if (!inSequences) {
      Note(font, u, glyph);
    }
  }
}

// The same table in UTF-8. The separator 0xFF and the sequence mark 0xFE never occur in UTF-8
// text, so they are tested before a character is decoded.
void ReadPsf2Table(const std::uint8_t* p, std::size_t size, PsfFont& font) {
  int glyph = 0;
  bool inSequences = false;
  for (std::size_t i = 0; i < size && glyph < font.glyphCount;) {
    if (p[i] == kPsf2Separator) {
      ++glyph;
      inSequences = false;
      ++i;
      continue;
    }
    if (p[i] == kPsf2SequenceStart) {
      inSequences = true;
      ++i;
      continue;
    }
    char32_t u = 0;
    const std::size_t taken = DecodeUtf8(p + i, size - i, u);
    if (taken == 0) {
      ++i;  // a stray byte names nothing
      continue;
    }
    // Characters of a sequence are decoded all the same, to step over them by their full length.
    if (!inSequences) Note(font, u, glyph);
    i += taken;
  }
}

bool TakeBitmaps(std::string_view bytes, std::size_t offset, PsfFont& font, std::string& error) {
  // The callers have limited the sizes by now: at most 8 bytes a row, 64 rows and 65536 glyphs,
  // which is 32 MiB.
  const std::size_t glyphBytes = static_cast<std::size_t>(font.bytesPerRow) * font.height;
  const std::size_t total = glyphBytes * font.glyphCount;
  // The offset is compared first, as the subtraction would wrap round for an offset behind the
  // end.
  if (bytes.size() < offset || bytes.size() - offset < total) {
    error = "the glyphs are cut short";
    return false;
  }
  font.bitmaps.assign(Bytes(bytes) + offset, Bytes(bytes) + offset + total);
  return true;
}

bool ParsePsf1(std::string_view bytes, PsfFont& font, std::string& error) {
  if (bytes.size() < 4) {
    error = "the header is cut short";
    return false;
  }
  const std::uint8_t mode = Bytes(bytes)[2];
  font.width = 8;
  font.height = Bytes(bytes)[3];
  font.bytesPerRow = 1;
  // This version stores no glyph count, just a flag for 512 instead of 256. With 16 rows, 256
  // glyphs take 4096 bytes and the table starts at 4100.
  font.glyphCount = (mode & kPsf1Has512) ? 512 : 256;
  if (font.height == 0 || font.height > kLargestGlyph) {
    error = "glyphs " + std::to_string(font.height) + " pixels high";
    return false;
  }
  if (!TakeBitmaps(bytes, 4, font, error)) return false;
  // TakeBitmaps has shown that the bitmaps fit, so tableAt is at most the file's size and the
  // length left cannot wrap below zero.
  const std::size_t tableAt = 4 + font.bitmaps.size();
  if (mode & kPsf1HasTable) ReadPsf1Table(Bytes(bytes) + tableAt, bytes.size() - tableAt, font);
  return true;
}

bool ParsePsf2(std::string_view bytes, PsfFont& font, std::string& error) {
  if (bytes.size() < 32) {
    error = "the header is cut short";
    return false;
  }
  const std::uint8_t* p = Bytes(bytes);
  const std::uint32_t headerSize = Le32(p + 8);
  const std::uint32_t flags = Le32(p + 12);
  const std::uint32_t count = Le32(p + 16);
  const std::uint32_t glyphBytes = Le32(p + 20);
  const std::uint32_t height = Le32(p + 24);
  const std::uint32_t width = Le32(p + 28);
  // Checked while still unsigned, before the casts to int and the products below, so that huge
  // header values can neither turn negative nor overflow.
  if (width == 0 || height == 0 || width > kLargestGlyph || height > kLargestGlyph) {
    error = "glyphs of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
    return false;
  }
  if (count == 0 || count > kMostGlyphs) {
    error = std::to_string(count) + " glyphs";
    return false;
  }
  font.width = static_cast<int>(width);
  font.height = static_cast<int>(height);
  // Rows are padded to whole bytes: a width of 12 takes 2 bytes, so a 12 x 24 glyph must state 48
  // bytes.
  font.bytesPerRow = (font.width + 7) / 8;
  font.glyphCount = static_cast<int>(count);
  if (glyphBytes != static_cast<std::uint32_t>(font.bytesPerRow * font.height)) {
    error = "a glyph size that does not match its width and height";
    return false;
  }
  // A larger header is accepted, and the glyphs are then read from where it says it ends.
  if (headerSize < 32) {
    error = "the header is cut short";
    return false;
  }
  if (!TakeBitmaps(bytes, headerSize, font, error)) return false;
  const std::size_t tableAt = headerSize + font.bitmaps.size();
  if (flags & kPsf2HasTable) ReadPsf2Table(p + tableAt, bytes.size() - tableAt, font);
  return true;
}

// The whole file, unpacked: zlib's gz reader passes a file that is not
// gzip'd through as it is.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  // Cleared so that an error left by an earlier call is not reported; gzopen can also fail without
  // setting errno.
  errno = 0;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = errno != 0 ? std::strerror(errno) : "cannot be opened";
    return false;
  }
  bytes.clear();
  char buffer[16384];
  for (;;) {
    const int got = gzread(file, buffer, sizeof buffer);
    if (got < 0) {
      int code = 0;
      const char* message = gzerror(file, &code);
      // Z_ERRNO means that the reason is in errno. The text is copied into `error` before gzclose,
      // which frees zlib's own message.
      error = code == Z_ERRNO ? std::strerror(errno) : message;
      gzclose(file);
      return false;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    // The unpacked size is what counts, tested after each piece, so no more than one buffer is
    // ever held beyond the limit.
    if (bytes.size() > kLargestFontFile) {
      gzclose(file);
      error = "too large for a console font";
      return false;
    }
  }
  gzclose(file);
  return true;
}

}  // namespace

bool ParsePsfFont(std::string_view bytes, PsfFont& font, std::string& error) {
  // Starts from an empty font, so nothing of an earlier one survives in the fields or the table.
  font = PsfFont{};
  const std::uint8_t* p = Bytes(bytes);
  bool parsed;
  if (bytes.size() >= 2 && std::memcmp(p, kPsf1Magic, 2) == 0) {
    parsed = ParsePsf1(bytes, font, error);
  } else if (bytes.size() >= 4 && std::memcmp(p, kPsf2Magic, 4) == 0) {
    parsed = ParsePsf2(bytes, font, error);
  } else {
    error = "not a PC Screen Font";
    return false;
  }
  // A parser may fail with width, height or count already set; the caller gets an empty font
  // instead of a half-filled one.
  if (!parsed) font = PsfFont{};
  return parsed;
}

bool ReadPsfFont(const std::string& path, PsfFont& font, std::string& error) {
  std::string bytes;
  std::string why;
  // Whichever step fails first has filled `why`. A file that cannot be read leaves `font` as it
  // was, while one that cannot be parsed empties it; `error` is written on failure alone.
  if (!ReadWholeFile(path, bytes, why) || !ParsePsfFont(bytes, font, why)) {
    error = path + ": " + why;
    return false;
  }
  return true;
}
