#include "files/scan_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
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
// Each name's sort key is made once, as it comes, and kept beside it; while
// they come, the names wait in one block, and whenever twice the capacity
// wait, only the first kFileTableCapacity of them are kept.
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
    MakeSortKey(bytes, key_);
    entries_.push_back(Entry{KeyPrefix(key_), static_cast<std::uint32_t>(text_.size()),
                             static_cast<std::uint32_t>(bytes.size()), static_cast<std::uint32_t>(key_.size())});
    text_.append(bytes).append(key_);
    if (entries_.size() >= 2 * static_cast<std::size_t>(kFileTableCapacity)) KeepFirst();
  }

  // Puts the table in order; the number of its names, 0 when none came.
  int Finish() {
    if (!found_) return 0;
    KeepFirst();
    std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) { return Before(a, b); });
    for (const Entry& entry : entries_) AddFileName(table_, Name(entry));
    table_.unlisted += unlisted_;
    return FileTableSize(table_);
  }

 private:
  // A name waiting, by where it and then its key stand in text_, with the
  // key's first eight bytes as a number that orders as they do.
  struct Entry {
    std::uint64_t prefix;
    std::uint32_t at, nameSize, keySize;
  };

  static std::uint64_t KeyPrefix(std::string_view key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      prefix = (prefix << 8) | (i < key.size() ? static_cast<std::uint8_t>(key[i]) : 0u);
    }
    return prefix;
  }
  std::string_view Name(const Entry& entry) const { return std::string_view(text_).substr(entry.at, entry.nameSize); }
  std::string_view Key(const Entry& entry) const {
    return std::string_view(text_).substr(entry.at + entry.nameSize, entry.keySize);
  }
  // Keys that differ in their first eight bytes differ there as numbers
  // (a key that ends there is a number's zeros, below any byte that
  // follows).
  bool Before(const Entry& a, const Entry& b) const {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return ComesBefore(KeyedName{Name(a), Key(a)}, KeyedName{Name(b), Key(b)});
  }

  // Keeps the first kFileTableCapacity names waiting, in no order, and
  // counts the others as unlisted.
  void KeepFirst() {
    const auto capacity = static_cast<std::size_t>(kFileTableCapacity);
    if (entries_.size() <= capacity) return;
    const auto before = [this](const Entry& a, const Entry& b) { return Before(a, b); };
    std::nth_element(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(capacity), entries_.end(),
                     before);
    unlisted_ += entries_.size() - capacity;
    entries_.resize(capacity);
    std::string kept;
    kept.reserve(text_.size());
    for (Entry& entry : entries_) {
      const std::size_t at = kept.size();
      kept.append(text_, entry.at, entry.nameSize + entry.keySize);
      entry.at = static_cast<std::uint32_t>(at);
    }
    text_.swap(kept);
  }

  FileNameTable& table_;
  std::string directory_;
  std::u32string name_;  // reused: one name at a time
  std::string key_;      // reused: one name at a time
  std::vector<Entry> entries_;
  std::string text_;  // the names waiting, each followed by its key
  std::uint64_t unlisted_ = 0;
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
