// The one directory listing behind every file list of the program.
#pragma once

#include <string>

#include "state/file_table.h"

// Lists into `table` the regular files of a directory whose names match
// the DOS wildcard `mask` (CP437 text as typed, see files/dos_mask.h), in
// name order (files/name_order.h), and sets `count` to their number.
// The mask may name a directory first ("art/*.ans", "ART\*.ANS", an
// absolute path); otherwise the current directory is listed. The entries
// hold bare names and the table remembers the directory. Dot-files count
// as hidden and are left out, as are directories, devices, FIFOs and
// sockets; a symbolic link to a regular file is listed. At most
// kFileTableCapacity names are kept, the first in name order, and the
// table counts the others as unlisted. With no match, or a directory that
// cannot be read, the count is 0 and the table is left as it was.
void ScanDirectory(std::string mask, FileNameTable& table, int& count);
