/*
 * Stores a directory's file names end to end in one block of characters, with a list of offsets
 * that marks where each begins and ends. There is always one offset more than there are names, and
 * callers count entries from 1.
 */
#include "state/file_table.h"

#include <climits>
#include <utility>

namespace {

// Host names are at most NAME_MAX bytes, so this room is never outgrown and
// the block is never moved while a directory is read.
constexpr std::size_t kNameBytes = static_cast<std::size_t>(kFileTableCapacity) * NAME_MAX;

}  // namespace

FileNameTable* NewFileTable() {
  auto* table = new FileNameTable;
  table->names.reserve(kNameBytes);
  table->offsets.reserve(kFileTableCapacity + 1);
  // This 0 is where the first name begins; FileTableSize doesn't count it.
  table->offsets.push_back(0);
  return table;
}

void FreeFileTable(FileNameTable*& table) {
  delete table;
  table = nullptr;
}

// Clearing keeps the reserved room, so a table can be filled again without a new allocation.
void ResetFileTable(FileNameTable& table, std::string directory) {
  table.directory = std::move(directory);
  table.names.clear();
  table.offsets.clear();
  table.offsets.push_back(0);
  table.unlisted = 0;
  table.notes.clear();
}

// A full table refuses the name and stays as it was.
bool AddFileName(FileNameTable& table, std::string_view name) {
  if (FileTableSize(table) >= kFileTableCapacity) return false;
  table.names.insert(table.names.end(), name.begin(), name.end());
  table.offsets.push_back(static_cast<std::uint32_t>(table.names.size()));
  return true;
}

int FileTableSize(const FileNameTable& table) {
  return table.offsets.empty() ? 0 : static_cast<int>(table.offsets.size()) - 1;
}

// After "a.ans" and "bc.ans" the offsets are 0, 5, 11, so entry 2 is the 6 characters from 5. The
// view points into the table and must not outlive a reset or free.
std::string_view FileTableName(const FileNameTable& table, int index) {
  if (index < 1 || index > FileTableSize(table)) return {};
  const std::uint32_t begin = table.offsets[index - 1];
  const std::uint32_t end = table.offsets[index];
  return std::string_view(table.names.data() + begin, end - begin);
}

// An index out of range adds an empty name, which leaves just the directory with its slash.
std::string FileTablePath(const FileNameTable& table, int index) {
  const std::string_view name = FileTableName(table, index);
  if (table.directory.empty()) return std::string(name);
  std::string path = table.directory;
  if (path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}
