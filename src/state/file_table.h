// The file table: the names of one file list, as the directory listing gave
// them, kept whole (any length, any bytes) in one block, together with the
// directory they were found in so that a picked name opens by its real path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// 99 pages of 100 names: the picker's page field shows two digits.
inline constexpr int kFileTableCapacity = 9900;

struct FileNameTable {
  std::string directory;               // where the names were found
  std::vector<char> names;             // every name back to back, no terminators
  std::vector<std::uint32_t> offsets;  // name k (from 1) is names[offsets[k-1], offsets[k])
  std::uint64_t unlisted = 0;          // names that belonged in the list but found it full
  // What the picker read about entry k (from 1) the first time it was
  // highlighted, as cells, under the key k: kept with the names and
  // emptied with them, so that the picker opened again on the same list
  // reads nothing again.
  std::unordered_map<int, std::string> notes;
};

// A table with its storage reserved once, so that filling it allocates
// nothing per name.
FileNameTable* NewFileTable();
// Frees the table and clears the pointer.
void FreeFileTable(FileNameTable*& table);

// Empties the table (none unlisted) and notes the directory of the names
// that follow.
void ResetFileTable(FileNameTable& table, std::string directory);
// Appends a name; false (and nothing stored) when the table is full.
bool AddFileName(FileNameTable& table, std::string_view name);
int FileTableSize(const FileNameTable& table);

// Entry `index` (1-based, 1 to FileTableSize) as its bare name, and as the
// path by which it opens.
std::string_view FileTableName(const FileNameTable& table, int index);
std::string FileTablePath(const FileNameTable& table, int index);
