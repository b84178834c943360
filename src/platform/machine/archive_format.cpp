/*
 * Compares a file's first bytes with fixed marks, one format after another, and returns the first
 * that matches, or None.
 */
#include "platform/machine/archive_format.h"

namespace {

using namespace std::string_view_literals;

// The size is tested first because substr throws when `at` lies past the end; the tar mark at 257
// needs 262 bytes.
bool StartsWith(std::string_view bytes, std::string_view mark, std::size_t at = 0) {
  return bytes.size() >= at + mark.size() && bytes.substr(at, mark.size()) == mark;
}

// An LHA header: its size and checksum, then the method "-lh?-" or "-lz?-".
bool IsLhaHeader(std::string_view bytes) {
  if (bytes.size() < 7 || bytes[2] != '-' || bytes[3] != 'l' || bytes[6] != '-') return false;
  return bytes[4] == 'h' || bytes[4] == 'z';
}

}  // namespace

ArchiveFormat ArchiveFormatOf(std::string_view bytes) {
  if (StartsWith(bytes, "PK\x03\x04"sv) || StartsWith(bytes, "PK\x05\x06"sv) || StartsWith(bytes, "PK\x07\x08"sv)) {
    return ArchiveFormat::Zip;
  }
  // The sv suffix keeps the zero that ends this mark; without it the remaining six bytes would
  // also match a Rar5 file, whose seventh byte is 1.
  if (StartsWith(bytes, "Rar!\x1a\x07\x00"sv)) return ArchiveFormat::Rar;
  if (StartsWith(bytes, "Rar!\x1a\x07\x01\x00"sv)) return ArchiveFormat::Rar5;
  if (StartsWith(bytes, "7z\xbc\xaf\x27\x1c"sv)) return ArchiveFormat::SevenZip;
  if (StartsWith(bytes, "MSCF\0\0\0\0"sv)) return ArchiveFormat::Cab;
  if (StartsWith(bytes, "ustar"sv, 257)) return ArchiveFormat::Tar;
  if (StartsWith(bytes, "\x1f\x8b"sv) || StartsWith(bytes, "BZh"sv) || StartsWith(bytes, "\xfd" "7zXZ\0"sv) ||
      StartsWith(bytes, "\x28\xb5\x2f\xfd"sv)) {
    return ArchiveFormat::Compressed;
  }
  if (IsLhaHeader(bytes)) return ArchiveFormat::Lha;
  return ArchiveFormat::None;
}
