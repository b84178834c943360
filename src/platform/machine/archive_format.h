// Which archive a file is, told from its first bytes before any library is
// loaded: a file counts as an archive only when it starts as one of the
// formats the program reads, whatever its name says.
#pragma once

#include <cstddef>
#include <string_view>

enum class ArchiveFormat {
  None,
  Zip,
  Lha,
  Rar,
  Rar5,
  SevenZip,
  Cab,
  Tar,
  // A gzip, bzip2, xz or zstd stream: a tar under it is read, anything
  // else is refused when it is opened.
  Compressed,
};

// How many first bytes the check looks at (a tar's mark stands at 257).
inline constexpr std::size_t kArchiveCheckBytes = 512;

// The format that the first bytes of a file (up to kArchiveCheckBytes of
// them, fewer for a short file) start as.
ArchiveFormat ArchiveFormatOf(std::string_view firstBytes);
