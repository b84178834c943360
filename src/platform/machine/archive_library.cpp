/*
 * Looks up the libarchive functions by name and gathers their addresses in one table that lives as
 * long as the process. The first call of Archives does the loading, and later calls return the
 * same pointer. Load and ArchiveLibraryError share one library object, so the error text comes
 * from the object that tried the load.
 */
#include "platform/machine/archive_library.h"

#include "platform/machine/shared_library.h"

namespace {

SharedLibrary& Library() {
  static SharedLibrary library(ANSISCOPE_LIBARCHIVE_SONAME);
  return library;
}

const ArchiveLibrary* Load() {
  static ArchiveLibrary calls;
  SharedLibrary& library = Library();
  // The && chain stops at the first failure, so no name is looked up unless the library has
  // loaded, and the entries after a missing name are not filled in.
  const bool found = library.Load() && library.Find("archive_read_new", calls.read_new) &&
                     library.Find("archive_read_free", calls.read_free) &&
                     library.Find("archive_read_support_format_zip", calls.support_format_zip) &&
                     library.Find("archive_read_support_format_lha", calls.support_format_lha) &&
                     library.Find("archive_read_support_format_rar", calls.support_format_rar) &&
                     library.Find("archive_read_support_format_rar5", calls.support_format_rar5) &&
                     library.Find("archive_read_support_format_7zip", calls.support_format_7zip) &&
                     library.Find("archive_read_support_format_cab", calls.support_format_cab) &&
                     library.Find("archive_read_support_format_tar", calls.support_format_tar) &&
                     library.Find("archive_read_support_filter_gzip", calls.support_filter_gzip) &&
                     library.Find("archive_read_support_filter_bzip2", calls.support_filter_bzip2) &&
                     library.Find("archive_read_support_filter_xz", calls.support_filter_xz) &&
                     library.Find("archive_read_support_filter_zstd", calls.support_filter_zstd) &&
                     library.Find("archive_read_open_fd", calls.read_open_fd) &&
                     library.Find("archive_read_open_memory", calls.read_open_memory) &&
                     library.Find("archive_read_next_header", calls.read_next_header) &&
                     library.Find("archive_read_data", calls.read_data) &&
                     library.Find("archive_error_string", calls.error_string) &&
                     library.Find("archive_entry_pathname", calls.entry_pathname) &&
                     library.Find("archive_entry_filetype", calls.entry_filetype) &&
                     library.Find("archive_entry_size", calls.entry_size) &&
                     library.Find("archive_entry_size_is_set", calls.entry_size_is_set) &&
                     library.Find("archive_entry_is_encrypted", calls.entry_is_encrypted) &&
                     library.Find("archive_entry_hardlink", calls.entry_hardlink);
  // A partly filled table is not handed out: one missing function makes the whole library count as
  // unavailable, so callers need only test this pointer.
  return found ? &calls : nullptr;
}

}  // namespace

const ArchiveLibrary* Archives() {
  // The initializer runs once, and a null result is kept too: a failed load is not tried again in
  // this process.
  static const ArchiveLibrary* const calls = Load();
  return calls;
}

// Does not run Load itself, so the reason is there to read only after Archives has been called.
const std::string& ArchiveLibraryError() { return Library().error(); }
