// libarchive, loaded when the first archive is opened (platform/machine/
// shared_library.h): its functions as the archive folders call them, each
// under its name without the archive_ in front.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>

struct ArchiveLibrary {
  decltype(&archive_read_new) read_new;
  decltype(&archive_read_free) read_free;
  // The formats that are read, and the decompressors that libarchive holds
  // itself; nothing else is ever enabled.
  decltype(&archive_read_support_format_zip) support_format_zip;
  decltype(&archive_read_support_format_lha) support_format_lha;
  decltype(&archive_read_support_format_rar) support_format_rar;
  decltype(&archive_read_support_format_rar5) support_format_rar5;
  decltype(&archive_read_support_format_7zip) support_format_7zip;
  decltype(&archive_read_support_format_cab) support_format_cab;
  decltype(&archive_read_support_format_tar) support_format_tar;
  decltype(&archive_read_support_filter_gzip) support_filter_gzip;
  decltype(&archive_read_support_filter_bzip2) support_filter_bzip2;
  decltype(&archive_read_support_filter_xz) support_filter_xz;
  decltype(&archive_read_support_filter_zstd) support_filter_zstd;
  decltype(&archive_read_open_fd) read_open_fd;
  decltype(&archive_read_open_memory) read_open_memory;
  decltype(&archive_read_next_header) read_next_header;
  decltype(&archive_read_data) read_data;
  decltype(&archive_error_string) error_string;
  decltype(&archive_entry_pathname) entry_pathname;
  decltype(&archive_entry_filetype) entry_filetype;
  decltype(&archive_entry_size) entry_size;
  decltype(&archive_entry_size_is_set) entry_size_is_set;
  decltype(&archive_entry_is_encrypted) entry_is_encrypted;
  decltype(&archive_entry_hardlink) entry_hardlink;
};

// The library with all of its functions, loaded on the first call; null
// when it cannot be loaded, with the reason (naming the library) in
// ArchiveLibraryError.
const ArchiveLibrary* Archives();
const std::string& ArchiveLibraryError();
