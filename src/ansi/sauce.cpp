/*
 * Decodes the 128-byte record at the end of an art file and refuses it whole when a checked field
 * is out of range. ReadSauceOfDescriptor fetches the last bytes of the file and hands them to
 * ReadSauce, which finds the record and its comment block by counting back from the end. The small
 * byte readers check no bounds, so the length tests in ReadSauce must come before them.
 * HasDisplayFlags and Columns then interpret a decoded record from its data type and file type
 * together.
 */
#include "ansi/sauce.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Offsets of the fields within the 128-byte record.
constexpr std::size_t kTitleAt = 7, kTitleBytes = 35;
// Each field starts where the one before it ends: 7 + 35 = 42 here, and the font name closes the
// record at 106 + 22 = 128.
constexpr std::size_t kAuthorAt = 42, kAuthorBytes = 20;
constexpr std::size_t kGroupAt = 62, kGroupBytes = 20;
constexpr std::size_t kDateAt = 82, kDateBytes = 8;
constexpr std::size_t kFileSizeAt = 90;
constexpr std::size_t kDataTypeAt = 94;
constexpr std::size_t kFileTypeAt = 95;
constexpr std::size_t kTypeInfoAt = 96;
constexpr std::size_t kCommentsAt = 104;
constexpr std::size_t kFlagsAt = 105;
constexpr std::size_t kFontAt = 106, kFontBytes = 22;

// Display flags: bit 0 non-blink, bits 1-2 letter spacing, bits 3-4 aspect
// ratio; the value 3 of either pair and the top three bits are not defined.
constexpr std::uint8_t kSpacingMask = 0x06, kAspectMask = 0x18, kUndefinedFlags = 0xE0;

// The cast keeps bytes from 0x80 up positive; as a signed char they would fill the high bits of
// the numbers built from them.
std::uint8_t Byte(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

// Low byte first, whatever the byte order of the machine: 0x50 0x01 gives 0x150, which is 336.
std::uint16_t Word(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(Byte(bytes, at) | (Byte(bytes, at + 1) << 8));
}

std::uint32_t DoubleWord(std::string_view bytes, std::size_t at) {
  return std::uint32_t{Word(bytes, at)} | (std::uint32_t{Word(bytes, at + 2)} << 16);
}

// A text field: up to its first zero byte, without the spaces that pad it.
std::string Text(std::string_view bytes, std::size_t at, std::size_t length) {
  std::string_view field = bytes.substr(at, length);
  // With no zero byte find gives npos and the whole field stays. The zero is looked for before the
  // spaces are trimmed, so "AB", two spaces, a zero and leftover bytes give "AB".
  field = field.substr(0, field.find('\0'));
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return std::string(field);
}

// The highest file type that each data type defines (binary text keeps its
// width there instead, which must not be 0).
bool FileTypeDefined(SauceDataType dataType, std::uint8_t fileType) {
  // A data type without a case here ends at the final false, so its records would be refused.
  switch (dataType) {
    case SauceDataType::None:
    case SauceDataType::XBin:
    case SauceDataType::Executable:
      return fileType == 0;
    case SauceDataType::Character:
      return fileType <= static_cast<std::uint8_t>(SauceCharacterType::TundraDraw);
    case SauceDataType::Bitmap:
      return fileType <= 13;
    case SauceDataType::Vector:
      return fileType <= 3;
    case SauceDataType::Audio:
      return fileType <= 24;
    case SauceDataType::BinaryText:
      return fileType != 0;
    case SauceDataType::Archive:
      return fileType <= 9;
  }
  return false;
}

// Only the value 3 sets both bits of a pair, hence the test against the full mask: 0x13 passes
// (spacing 1, aspect 2), 0x1B does not (aspect 3).
bool FlagsDefined(std::uint8_t flags) {
  return (flags & kUndefinedFlags) == 0 && (flags & kSpacingMask) != kSpacingMask &&
         (flags & kAspectMask) != kAspectMask;
}

}  // namespace

// Depends on dataType and fileType alone, so ReadSauce can ask it before it judges the flags.
bool SauceRecord::HasDisplayFlags() const {
  if (dataType == SauceDataType::BinaryText) return true;
  if (dataType != SauceDataType::Character) return false;
  const auto type = static_cast<SauceCharacterType>(fileType);
  return type == SauceCharacterType::Ascii || type == SauceCharacterType::Ansi ||
         type == SauceCharacterType::AnsiMation;
}

int SauceRecord::Columns() const {
  // Binary text stores half its width in the file type byte: 80 means 160 columns, and 255 gives
  // the widest, 510.
  if (dataType == SauceDataType::BinaryText) return 2 * fileType;
  if (dataType != SauceDataType::Character) return 0;
  switch (static_cast<SauceCharacterType>(fileType)) {
    case SauceCharacterType::Ascii:
    case SauceCharacterType::Ansi:
    case SauceCharacterType::AnsiMation:
    case SauceCharacterType::PcBoard:
    case SauceCharacterType::Avatar:
    case SauceCharacterType::TundraDraw:
      // A record may hold 0 here, which callers see as no width given, just as for the types
      // below.
      return typeInfo[0];
    default:
      return 0;
  }
}

std::optional<SauceRecord> ReadSauce(std::string_view tail, std::uint64_t fileSize) {
  // These two tests keep every later subtraction from wrapping below zero, that of dataEnd
  // included.
  if (tail.size() > fileSize || tail.size() < kSauceRecordBytes) return std::nullopt;
  const std::string_view record = tail.substr(tail.size() - kSauceRecordBytes);
  if (record.substr(0, 7) != "SAUCE00") return std::nullopt;

  SauceRecord sauce;
  const std::uint8_t dataType = Byte(record, kDataTypeAt);
  // Tested before the cast, so that the enum never holds a value without a name.
  if (dataType > static_cast<std::uint8_t>(SauceDataType::Executable)) return std::nullopt;
  sauce.dataType = static_cast<SauceDataType>(dataType);
  sauce.fileType = Byte(record, kFileTypeAt);
  if (!FileTypeDefined(sauce.dataType, sauce.fileType)) return std::nullopt;
  sauce.flags = Byte(record, kFlagsAt);
  // Flags of other kinds of art are kept unchecked, so they must not be read as display flags
  // without asking HasDisplayFlags.
  if (sauce.HasDisplayFlags() && !FlagsDefined(sauce.flags)) return std::nullopt;

  // The comment block stands right before the record and must be there
  // whole, with its id, for the record to count.
  const std::size_t lines = Byte(record, kCommentsAt);
  std::size_t blockBytes = 0;
  if (lines > 0) {
    // Two comment lines make 5 + 2 * 64 = 133 bytes, so the tail must hold at least 128 + 133 =
    // 261.
    blockBytes = kSauceCommentIdBytes + kSauceCommentLineBytes * lines;
    if (tail.size() < kSauceRecordBytes + blockBytes) return std::nullopt;
    const std::string_view block = tail.substr(tail.size() - kSauceRecordBytes - blockBytes, blockBytes);
    if (block.substr(0, kSauceCommentIdBytes) != "COMNT") return std::nullopt;
    for (std::size_t line = 0; line < lines; ++line) {
      sauce.comments.push_back(Text(block, kSauceCommentIdBytes + kSauceCommentLineBytes * line,
                                    kSauceCommentLineBytes));
    }
  }

  sauce.title = Text(record, kTitleAt, kTitleBytes);
  sauce.author = Text(record, kAuthorAt, kAuthorBytes);
  sauce.group = Text(record, kGroupAt, kGroupBytes);
  sauce.date = Text(record, kDateAt, kDateBytes);
  sauce.originalFileSize = DoubleWord(record, kFileSizeAt);
  for (int i = 0; i < 4; ++i) sauce.typeInfo[i] = Word(record, kTypeInfoAt + 2 * static_cast<std::size_t>(i));
  sauce.fontName = Text(record, kFontAt, kFontBytes);
  // A file of 10000 bytes with two comment lines has its data end at 10000 - 128 - 133 = 9739. A
  // Ctrl-Z in front of the block still lies before this offset.
  sauce.dataEnd = fileSize - kSauceRecordBytes - blockBytes;
  return sauce;
}

std::optional<SauceRecord> ReadSauceOfDescriptor(int fd) {
  struct stat status {};
  // Only a regular file has a size to count back from; a pipe or a terminal is turned away here.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) return std::nullopt;
  const auto fileSize = static_cast<std::uint64_t>(status.st_size);
  if (fileSize < kSauceRecordBytes) return std::nullopt;
  // At most 128 + 5 + 64 * 255 = 16453 bytes, enough for the longest comment block; a shorter file
  // is read whole.
  const std::size_t wanted = fileSize < kSauceMostTailBytes ? static_cast<std::size_t>(fileSize) : kSauceMostTailBytes;
  std::string tail(wanted, '\0');
  std::size_t done = 0;
  while (done < wanted) {
    // One call may give fewer bytes than asked, so each turn goes on at `done`, both in the buffer
    // and in the file.
    const ssize_t got = ::pread(fd, tail.data() + done, wanted - done,
                                static_cast<off_t>(fileSize - wanted + done));
    if (got < 0 && errno == EINTR) continue;
    // The file shrank or cannot be read: its end is not known, so neither
    // is a record there.
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return ReadSauce(tail, fileSize);
}
