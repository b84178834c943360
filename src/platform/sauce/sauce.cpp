/*
 * Finds a SAUCE record at the end of a file, checks it and turns its packed bytes into a
 * SauceRecord, and gives printable forms of its date and types. For a descriptor, ReadSauceTail
 * fetches just enough of the file's end and ReadSauce decodes it without further I/O. The checks
 * run from the data type to the file type, the flags and the comment block, each relying on the
 * ones before, and a failure gives no record at all. The text fields are copied only after these
 * checks pass.
 */
#include "platform/sauce/sauce.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

// Offsets of the fields within the 128-byte record.
constexpr std::size_t kTitleAt = 7, kTitleBytes = 35;
constexpr std::size_t kAuthorAt = 42, kAuthorBytes = 20;
constexpr std::size_t kGroupAt = 62, kGroupBytes = 20;
constexpr std::size_t kDateAt = 82, kDateBytes = 8;
constexpr std::size_t kFileSizeAt = 90;
constexpr std::size_t kDataTypeAt = 94;
constexpr std::size_t kFileTypeAt = 95;
constexpr std::size_t kTypeInfoAt = 96;
constexpr std::size_t kCommentsAt = 104;
constexpr std::size_t kFlagsAt = 105;
// The fields lie end to end (7 + 35 = 42, 42 + 20 = 62, and so on), and this last one ends at 106
// + 22 = 128, so no field read leaves the record.
constexpr std::size_t kFontAt = 106, kFontBytes = 22;

// Display flags: bit 0 non-blink, bits 1-2 letter spacing, bits 3-4 aspect
// ratio; the value 3 of either pair and the top three bits are not defined.
constexpr std::uint8_t kSpacingMask = 0x06, kAspectMask = 0x18, kUndefinedFlags = 0xE0;

// Plain char may be signed: without the cast a byte of 0xFF could widen to -1 and spoil the shifts
// and comparisons built on this.
std::uint8_t Byte(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

// Low byte first: the bytes 50 00 (hex) give 80.
std::uint16_t Word(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(Byte(bytes, at) | (Byte(bytes, at + 1) << 8));
}

// Low word first: the bytes 00 04 01 00 give 0x0400 + 0x10000 = 66560.
std::uint32_t DoubleWord(std::string_view bytes, std::size_t at) {
  return std::uint32_t{Word(bytes, at)} | (std::uint32_t{Word(bytes, at + 2)} << 16);
}

// A text field: up to its first zero byte, without the spaces that pad it.
std::string Text(std::string_view bytes, std::size_t at, std::size_t length) {
  std::string_view field = bytes.substr(at, length);
  // Without a zero byte, find gives npos and the whole field stays. The cut comes before the
  // trimming, so spaces that stand before the zero go too.
  field = field.substr(0, field.find('\0'));
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return std::string(field);
}

// The highest file type that each data type defines (binary text keeps its
// width there instead, which must not be 0).
bool FileTypeDefined(SauceDataType dataType, std::uint8_t fileType) {
  // The limits match the lengths of the name tables in SauceFileTypeName (13 for the 14 bitmap
  // names); change both together.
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

// 0x0B passes, with 1 in both the spacing and the aspect pair; 0x0E fails, because its spacing
// pair is 3.
bool FlagsDefined(std::uint8_t flags) {
  return (flags & kUndefinedFlags) == 0 && (flags & kSpacingMask) != kSpacingMask &&
         (flags & kAspectMask) != kAspectMask;
}

}  // namespace

bool SauceRecord::HasDisplayFlags() const {
  if (dataType == SauceDataType::BinaryText) return true;
  if (dataType != SauceDataType::Character) return false;
  const auto type = static_cast<SauceCharacterType>(fileType);
  return type == SauceCharacterType::Ascii || type == SauceCharacterType::Ansi ||
         type == SauceCharacterType::AnsiMation;
}

int SauceRecord::Columns() const {
  // The file type holds half the width: 80 means 160 columns, and the largest byte gives 510.
  if (dataType == SauceDataType::BinaryText) return 2 * fileType;
  if (dataType != SauceDataType::Character) return 0;
  switch (static_cast<SauceCharacterType>(fileType)) {
    case SauceCharacterType::Ascii:
    case SauceCharacterType::Ansi:
    case SauceCharacterType::AnsiMation:
    case SauceCharacterType::PcBoard:
    case SauceCharacterType::Avatar:
    case SauceCharacterType::TundraDraw:
      return typeInfo[0];
    default:
      return 0;
  }
}

std::optional<SauceRecord> ReadSauce(std::string_view tail, std::uint64_t fileSize) {
  // A tail longer than the file would contradict fileSize, and dataEnd below is computed from
  // both.
  if (tail.size() > fileSize || tail.size() < kSauceRecordBytes) return std::nullopt;
  const std::string_view record = tail.substr(tail.size() - kSauceRecordBytes);
  if (record.substr(0, 7) != "SAUCE00") return std::nullopt;

  SauceRecord sauce;
  const std::uint8_t dataType = Byte(record, kDataTypeAt);
  // Checked as a plain byte before the cast, so that the switches on the data type meet only named
  // values.
  if (dataType > static_cast<std::uint8_t>(SauceDataType::Executable)) return std::nullopt;
  sauce.dataType = static_cast<SauceDataType>(dataType);
  sauce.fileType = Byte(record, kFileTypeAt);
  if (!FileTypeDefined(sauce.dataType, sauce.fileType)) return std::nullopt;
  sauce.flags = Byte(record, kFlagsAt);
  // HasDisplayFlags reads dataType and fileType, so both must be set by now. For other kinds of
  // art the flags byte is kept unchecked.
  if (sauce.HasDisplayFlags() && !FlagsDefined(sauce.flags)) return std::nullopt;

  // The comment block stands right before the record and must be there
  // whole, with its id, for the record to count.
  const std::size_t lines = Byte(record, kCommentsAt);
  std::size_t blockBytes = 0;
  if (lines > 0) {
    blockBytes = kSauceCommentIdBytes + kSauceCommentLineBytes * lines;
    // Must come before the substr below: with too short a tail the unsigned subtraction would
    // wrap, and substr would throw.
    if (tail.size() < kSauceRecordBytes + blockBytes) return std::nullopt;
    const std::string_view block = tail.substr(tail.size() - kSauceRecordBytes - blockBytes, blockBytes);
    if (block.substr(0, kSauceCommentIdBytes) != "COMNT") return std::nullopt;
    // Blank lines are kept as empty strings, so the number of comments equals the count in the
    // record.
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
  // Four words at offsets 96, 98, 100 and 102, ending just before the comment count at 104.
  for (int i = 0; i < 4; ++i) sauce.typeInfo[i] = Word(record, kTypeInfoAt + 2 * static_cast<std::size_t>(i));
  sauce.fontName = Text(record, kFontAt, kFontBytes);
  // Cannot wrap below zero, since record and block both lie within the tail and the tail is no
  // longer than the file. With 2 comment lines the block is 5 + 128 = 133 bytes, so a file of
  // 10000 bytes has its data end at 10000 - 128 - 133 = 9739.
  sauce.dataEnd = fileSize - kSauceRecordBytes - blockBytes;
  return sauce;
}

// The size test comes first because the subtraction after it would wrap on a shorter tail.
bool EndsInSauceId(std::string_view tail) {
  return tail.size() >= kSauceRecordBytes && tail.substr(tail.size() - kSauceRecordBytes, 7) == "SAUCE00";
}

namespace {

// Reads the last `length` bytes of a file of `fileSize` bytes into `out`.
bool ReadEnd(int fd, std::uint64_t fileSize, std::size_t length, std::string& out) {
  // `length` must not exceed `fileSize`, or the offset below would wrap; both calls in
  // ReadSauceTail keep to this. The loop is needed because pread may return fewer bytes than asked
  // for.
  out.assign(length, '\0');
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got =
        ::pread(fd, out.data() + done, length - done, static_cast<off_t>(fileSize - length + done));
    if (got < 0 && errno == EINTR) continue;
    // The file shrank or cannot be read: its end is not known, so neither
    // is a record there.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool ReadSauceTail(int fd, std::string& tail, std::uint64_t& fileSize) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) return false;
  fileSize = static_cast<std::uint64_t>(status.st_size);
  // A file shorter than a record is read whole and still counts as success; ReadSauce then refuses
  // the short tail.
  const std::size_t last = fileSize < kSauceRecordBytes ? static_cast<std::size_t>(fileSize) : kSauceRecordBytes;
  if (!ReadEnd(fd, fileSize, last, tail)) return false;
  if (!EndsInSauceId(tail)) return true;
  // The tail is exactly one record long here, so the field's offset in the record is also its
  // offset in the tail.
  const std::size_t lines = Byte(tail, kCommentsAt);
  if (lines == 0) return true;
  // A count that the file is too short for is read as far as the file
  // goes; ReadSauce then finds the block missing.
  const std::uint64_t wanted = kSauceRecordBytes + kSauceCommentIdBytes + kSauceCommentLineBytes * lines;
  // Replaces the tail with a longer one that includes the record again, as ReadSauce expects the
  // two in one piece. For 3 comment lines that is 128 + 5 + 192 = 325 bytes.
  return ReadEnd(fd, fileSize, static_cast<std::size_t>(std::min(wanted, fileSize)), tail);
}

std::optional<SauceRecord> ReadSauceOfDescriptor(int fd) {
  std::string tail;
  std::uint64_t fileSize = 0;
  if (!ReadSauceTail(fd, tail, fileSize)) return std::nullopt;
  return ReadSauce(tail, fileSize);
}

namespace {

// 2000 is a leap year, 1900 is not.
bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, as it indexes the table; SauceDateText tests the month before it calls
// this.
int DaysIn(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<std::string> SauceDateText(std::string_view date) {
  if (date.size() != 8) return std::nullopt;
  // With only digits left, the arithmetic in `number` needs no checks of its own.
  for (char c : date) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (char c : date.substr(at, length)) value = 10 * value + (c - '0');
    return value;
  };
  const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
  // The order matters: a bad month ends the test before DaysIn is called. "19960229" passes and
  // becomes "1996-02-29", while "19950229" gives nothing.
  if (year < 1000 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month)) return std::nullopt;
  std::string text(date.substr(0, 4));
  text += '-';
  text += date.substr(4, 2);
  text += '-';
  text += date.substr(6, 2);
  return text;
}

std::string_view SauceDataTypeName(SauceDataType dataType) {
  switch (dataType) {
    case SauceDataType::None: return "None";
    case SauceDataType::Character: return "Character";
    case SauceDataType::Bitmap: return "Bitmap";
    case SauceDataType::Vector: return "Vector";
    case SauceDataType::Audio: return "Audio";
    case SauceDataType::BinaryText: return "BinaryText";
    case SauceDataType::XBin: return "XBin";
    case SauceDataType::Archive: return "Archive";
    case SauceDataType::Executable: return "Executable";
  }
  // Reached only by a value outside the enumeration, such as one cast from an unchecked byte.
  return "unknown";
}

std::string_view SauceFileTypeName(SauceDataType dataType, std::uint8_t fileType) {
  static constexpr std::string_view kCharacter[] = {"ASCII", "ANSi", "ANSiMation", "RIP script", "PCBoard",
                                                    "Avatar", "HTML", "Source", "TundraDraw"};
  static constexpr std::string_view kBitmap[] = {"GIF", "PCX", "LBM/IFF", "TGA", "FLI", "FLC", "BMP",
                                                 "GL", "DL", "WPG", "PNG", "JPG", "MPG", "AVI"};
  static constexpr std::string_view kVector[] = {"DXF", "DWG", "WPG", "3DS"};
  static constexpr std::string_view kAudio[] = {"MOD", "669", "STM", "S3M", "MTM", "FAR", "ULT",
                                                "AMF", "DMF", "OKT", "ROL", "CMF", "MID", "SADT",
                                                "VOC", "WAV", "SMP8", "SMP8S", "SMP16", "SMP16S",
                                                "PATCH8", "PATCH16", "XM", "HSC", "IT"};
  static constexpr std::string_view kArchive[] = {"ZIP", "ARJ", "LZH", "ARC", "TAR", "ZOO", "RAR", "UC2", "PAK", "SQZ"};
  // The bound is taken from the table passed in, so a file type that was never checked gives
  // "unknown" instead of reading past the end.
  const auto pick = [fileType](const auto& names) -> std::string_view {
    return fileType < std::size(names) ? names[fileType] : "unknown";
  };
  switch (dataType) {
    case SauceDataType::None: return fileType == 0 ? "none" : "unknown";
    case SauceDataType::Character: return pick(kCharacter);
    case SauceDataType::Bitmap: return pick(kBitmap);
    case SauceDataType::Vector: return pick(kVector);
    case SauceDataType::Audio: return pick(kAudio);
    // The file type is a width here, not a kind, so there is nothing to look up.
    case SauceDataType::BinaryText: return "BinaryText";
    case SauceDataType::XBin: return "XBin";
    case SauceDataType::Archive: return pick(kArchive);
    case SauceDataType::Executable: return "Executable";
  }
  return "unknown";
}
