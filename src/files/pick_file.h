// The file picker: a file table as pages of 100 names in 5 columns of 20.
#pragma once

#include <cstdint>

#include "state/file_table.h"

// Shows `table` (entries 1 to `count`, count at least 1) on the picker
// screen with entry `index` highlighted, and lets the user move, turn pages,
// pick or leave. A pick returns the picked entry in `index` and leaves
// `exitFlag` alone; leaving returns count + 1 in `index` and sets
// `exitFlag`. A looping caller opens it again with the index it returned,
// and so comes back on the entry picked last. The full name of the
// highlighted entry shows what its file's description record says, read
// once an entry and kept in the table's notes.
void PickFile(int& index, FileNameTable& table, int count, std::uint8_t& exitFlag);
