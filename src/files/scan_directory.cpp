#include "files/scan_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/dos_mask.h"
#include "files/host_text.h"
#include "files/name_order.h"
#include "platform/machine/folder.h"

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

// Gathers the names of one list into the table: the first
// kFileTableCapacity of them in name order, the others counted as unlisted.
class NameGatherer {
 public:
  NameGatherer(FileNameTable& table, std::string directory) : table_(table), directory_(std::move(directory)) {
    name_.reserve(NAME_MAX);
  }

  // Whether `pattern` matches the name by its own last part: a member of
  // an archive is matched by its name without the folders in front.
  bool Matches(const std::u32string& pattern, std::string_view bytes) {
    const std::size_t slash = bytes.rfind('/');
    DecodeUtf8(slash == std::string_view::npos ? bytes : bytes.substr(slash + 1), name_);
    return MatchesDosMask(pattern, name_);
  }

  void Add(std::string_view bytes) {
    // The table is written only once there is something to put in it.
    if (!found_) ResetFileTable(table_, directory_);
    found_ = true;
    if (AddFileName(table_, bytes)) return;
    if (!later_) {
      SortFileTable(table_);
      NoteLast();
      later_.reset(NewFileTable());
    }
    MakeSortKey(bytes, key_);
    if (!ComesBeforeLast(bytes)) {
      ++table_.unlisted;
    } else if (!AddFileName(*later_, bytes)) {
      MergeFileTables(table_, *later_);
      NoteLast();
      if (ComesBeforeLast(bytes)) {
        AddFileName(*later_, bytes);
      } else {
        ++table_.unlisted;
      }
    }
  }

  // Puts the table in order; the number of its names, 0 when none came.
  int Finish() {
    if (!found_) return 0;
    if (later_) {
      MergeFileTables(table_, *later_);
    } else {
      SortFileTable(table_);
    }
    return FileTableSize(table_);
  }

 private:
  // Whether the name whose key is key_ still belongs before the table's
  // last one.
  bool ComesBeforeLast(std::string_view bytes) const {
    return ComesBefore(KeyedName{bytes, key_}, KeyedName{FileTableName(table_, FileTableSize(table_)), lastKey_});
  }
  void NoteLast() { MakeSortKey(FileTableName(table_, FileTableSize(table_)), lastKey_); }

  FileNameTable& table_;
  std::string directory_;
  std::u32string name_;  // reused: one name at a time
  // Once the table is full, the names that still come before its last one
  // wait here, a table at a time, to be merged in.
  std::unique_ptr<FileNameTable> later_;
  // The keys of this name and of the table's last one.
  std::string key_, lastKey_;
  bool found_ = false;
};

// Leaves one of each run of equal names (an archive may hold two members
// of one name; the first of them is the one that reads): equal names are
// neighbours once the table is in order.
void DropRepeatedNames(FileNameTable& table) {
  const int size = FileTableSize(table);
  int first = 2;
  while (first <= size && FileTableName(table, first) != FileTableName(table, first - 1)) ++first;
  if (first > size) return;
  std::vector<char> names;
  std::vector<std::uint32_t> offsets{0};
  for (int index = 1; index <= size; ++index) {
    const std::string_view name = FileTableName(table, index);
    if (index > 1 && name == FileTableName(table, index - 1)) continue;
    names.insert(names.end(), name.begin(), name.end());
    offsets.push_back(static_cast<std::uint32_t>(names.size()));
  }
  if (static_cast<int>(offsets.size()) - 1 == size) return;
  table.names.assign(names.begin(), names.end());
  table.offsets = std::move(offsets);
}

// The members of the archive folder `directory`: false when it is none.
bool ScanArchiveFolder(const std::string& directory, const std::u32string& pattern, FileNameTable& table,
                       int& count) {
  NameGatherer names(table, AbsoluteFolderPath(directory));
  const int error =
      ListArchiveFolder(directory, [&](std::string_view member) {
        if (names.Matches(pattern, member)) names.Add(member);
      });
  if (error != 0) return false;
  count = names.Finish();
  if (count > 0) {
    DropRepeatedNames(table);
    count = FileTableSize(table);
  }
  return true;
}

}  // namespace

void ScanDirectory(std::string mask, FileNameTable& table, int& count) {
  count = 0;
  const DosMask parts = SplitDosMask(mask);
  // Inside an archive, a directory of the mask is one inside it too.
  if (CurrentFolderIsArchive() && (parts.directory.empty() || parts.directory.front() != '/')) {
    ScanArchiveFolder(parts.directory.empty() ? "." : parts.directory, parts.pattern, table, count);
    return;
  }
  DIR* dir = opendir(parts.directory.empty() ? "." : parts.directory.c_str());
  if (!dir) {
    if (errno == ENOTDIR) ScanArchiveFolder(parts.directory, parts.pattern, table, count);
    return;
  }
  NameGatherer names(table, AbsoluteDirectory(parts.directory));
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string_view bytes(entry->d_name);
    if (!names.Matches(parts.pattern, bytes)) continue;
    if (!IsRegularFile(dir, *entry)) continue;
    names.Add(bytes);
  }
  closedir(dir);
  count = names.Finish();
}
