// The order of a file list. The directory gives its names in no order that
// means anything here, so every list is sorted by name.
#pragma once

#include <string_view>

#include "state/file_table.h"

// Whether host name `a` comes before `b`: character by character, ASCII
// letters without regard to case (as the masks match them); names equal so
// far by their characters themselves (upper case first), then by their
// bytes, so that two different names are never equal.
bool ComesBefore(std::string_view a, std::string_view b);

// Puts the names of `table` in that order.
void SortFileTable(FileNameTable& table);

// Merges the names of `more` (in any order) into `table` (in order),
// keeping the first kFileTableCapacity of them; the others are counted in
// table.unlisted. Empties `more`.
void MergeFileTables(FileNameTable& table, FileNameTable& more);
