// The description record that art from the scene carries at the end of its
// file: 128 bytes that begin with "SAUCE00", optionally after a block of
// comment lines that begins with "COMNT", and usually after a Ctrl-Z. It
// tells the title, the author, the kind of art and how it is to be shown
// (for character art: whether the blink bit means a bright background).
// A record is read only when every field that matters holds a value the
// format allows; anything else is ignored as if the file had no record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kSauceRecordBytes = 128;
inline constexpr std::size_t kSauceCommentLineBytes = 64;
inline constexpr std::size_t kSauceCommentIdBytes = 5;  // "COMNT"
inline constexpr int kSauceMostCommentLines = 255;
// The most of a file's end that can belong to a record and its comments.
inline constexpr std::size_t kSauceMostTailBytes =
    kSauceRecordBytes + kSauceCommentIdBytes + kSauceCommentLineBytes * kSauceMostCommentLines;

enum class SauceDataType : std::uint8_t {
  None = 0,
  Character = 1,
  Bitmap = 2,
  Vector = 3,
  Audio = 4,
  BinaryText = 5,
  XBin = 6,
  Archive = 7,
  Executable = 8,
};

// The file types of character art.
enum class SauceCharacterType : std::uint8_t {
  Ascii = 0,
  Ansi = 1,
  AnsiMation = 2,
  Rip = 3,
  PcBoard = 4,
  Avatar = 5,
  Html = 6,
  Source = 7,
  TundraDraw = 8,
};

struct SauceRecord {
  // The text fields with their padding (spaces or zero bytes) cut off; the
  // bytes are CP437 as the file holds them.
  std::string title;   // up to 35
  std::string author;  // up to 20
  std::string group;   // up to 20
  std::string date;    // "CCYYMMDD" as written
  std::uint32_t originalFileSize = 0;  // as the record says; not trusted for anything
  SauceDataType dataType = SauceDataType::None;
  std::uint8_t fileType = 0;
  std::uint16_t typeInfo[4] = {};  // for character art: columns, rows, 0, 0
  std::uint8_t flags = 0;
  std::string fontName;  // up to 22
  std::vector<std::string> comments;  // 64 bytes a line, padding cut off
  // Where the file's drawable data ends: the offset of the comment block,
  // or of the record when it has no comments.
  std::uint64_t dataEnd = 0;

  // The kinds of art whose flags byte holds the display flags.
  bool HasDisplayFlags() const;
  // The blink bit of every attribute is to be shown as a bright background
  // (backgrounds 8 to 15, nothing blinks).
  bool IceColours() const { return HasDisplayFlags() && (flags & 1) != 0; }
  // The width the art was drawn for, when the record says one (character
  // art and binary text); 0 otherwise.
  int Columns() const;
};

// Reads the record from the end of a file of `fileSize` bytes, given its
// last bytes in `tail` (all of them when the file is shorter than
// kSauceMostTailBytes, else at least that many, or those that
// ReadSauceTail gives). Pure: no I/O, so that bytes read from anywhere (a
// file's end, a whole archive member in memory) are read the same way.
std::optional<SauceRecord> ReadSauce(std::string_view tail, std::uint64_t fileSize);
// The same for a whole file held in memory.
inline std::optional<SauceRecord> ReadSauce(std::string_view wholeFile) {
  return ReadSauce(wholeFile, wholeFile.size());
}

// Whether the last 128 bytes begin as a record does, whether or not the
// rest of it is one that ReadSauce accepts.
bool EndsInSauceId(std::string_view tail);

// Reads the bytes at the end of an open regular file that can belong to a
// record, without moving its offset: its last 128 bytes (all of it when it
// is shorter), and before them the comment block when those bytes begin
// as a record that says it has comments. So a file without a record costs
// one read of 128 bytes. Gives the file's size in `fileSize`; false when
// the descriptor is no regular file or cannot be read.
bool ReadSauceTail(int fd, std::string& tail, std::uint64_t& fileSize);
// ReadSauceTail and ReadSauce: the record at the end of an open file;
// nothing when it has none or cannot be read.
std::optional<SauceRecord> ReadSauceOfDescriptor(int fd);

// The record's date, "CCYYMMDD", as "CCYY-MM-DD" when it is a day of the
// calendar (years 1000 on); nothing for anything else, the blank and
// all-zero dates that records without one carry included.
std::optional<std::string> SauceDateText(std::string_view date);

// The names of a data type and of a file type within it ("Character",
// "ANSi"), as the format's own tables call them.
std::string_view SauceDataTypeName(SauceDataType dataType);
std::string_view SauceFileTypeName(SauceDataType dataType, std::uint8_t fileType);
