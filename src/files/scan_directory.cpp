#include "files/scan_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>
#include <string_view>

#include "files/dos_mask.h"
#include "files/host_text.h"
#include "files/name_order.h"

namespace {

// The directory the names will be opened from: absolute, so that a later
// change of the current directory cannot make them point elsewhere.
std::string AbsoluteDirectory(const std::string& directory) {
  if (!directory.empty() && directory.front() == '/') return directory;
  char here[PATH_MAX];
  if (!getcwd(here, sizeof here)) return directory.empty() ? std::string(".") : directory;
  std::string path = here;
  if (directory.empty()) return path;
  if (path.back() != '/') path.push_back('/');
  return path + directory;
}

bool IsRegularFile(DIR* dir, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return true;
    case DT_LNK:
    case DT_UNKNOWN:
      break;
    default:
      return false;
  }
  struct stat status;
  if (fstatat(dirfd(dir), entry.d_name, &status, 0) != 0) return false;
  return S_ISREG(status.st_mode);
}

}  // namespace

void ScanDirectory(std::string mask, FileNameTable& table, int& count) {
  count = 0;
  const DosMask parts = SplitDosMask(mask);
  DIR* dir = opendir(parts.directory.empty() ? "." : parts.directory.c_str());
  if (!dir) return;
  std::u32string name;  // reused: one name at a time
  name.reserve(NAME_MAX);
  // Once the table is full, the names that still come before its last one
  // wait here, a table at a time, to be merged in.
  std::unique_ptr<FileNameTable> later;
  // The keys of this name and of the table's last one, to tell whether the
  // name still belongs in the table.
  std::string key, lastKey;
  const auto comesBeforeLast = [&](std::string_view bytes) {
    return ComesBefore(KeyedName{bytes, key}, KeyedName{FileTableName(table, FileTableSize(table)), lastKey});
  };
  const auto noteLast = [&] { MakeSortKey(FileTableName(table, FileTableSize(table)), lastKey); };
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string_view bytes(entry->d_name);
    DecodeUtf8(bytes, name);
    if (!MatchesDosMask(parts.pattern, name)) continue;
    if (!IsRegularFile(dir, *entry)) continue;
    // The table is written only once there is something to put in it.
    if (!found) ResetFileTable(table, AbsoluteDirectory(parts.directory));
    found = true;
    if (AddFileName(table, bytes)) continue;
    if (!later) {
      SortFileTable(table);
      noteLast();
      later.reset(NewFileTable());
    }
    MakeSortKey(bytes, key);
    if (!comesBeforeLast(bytes)) {
      ++table.unlisted;
    } else if (!AddFileName(*later, bytes)) {
      MergeFileTables(table, *later);
      noteLast();
      if (comesBeforeLast(bytes)) {
        AddFileName(*later, bytes);
      } else {
        ++table.unlisted;
      }
    }
  }
  closedir(dir);
  if (!found) return;
  if (later) {
    MergeFileTables(table, *later);
  } else {
    SortFileTable(table);
  }
  count = FileTableSize(table);
}
