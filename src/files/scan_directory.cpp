#include "files/scan_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "files/dos_mask.h"
#include "files/host_text.h"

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
  if (fstatat(dirfd(dir), entry.d_name, &status, 0) != 0) {
    errno = 0;
    return false;
  }
  return S_ISREG(status.st_mode);
}

}  // namespace

void ScanDirectory(std::string mask, FileNameTable& table, int& count) {
  count = 0;
  const DosMask parts = SplitDosMask(mask);
  DIR* dir = opendir(parts.directory.empty() ? "." : parts.directory.c_str());
  if (!dir) {
    errno = 0;
    return;
  }
  std::u32string name;  // reused: one name at a time
  name.reserve(NAME_MAX);
  while (count < kFileTableCapacity) {
    const dirent* entry = readdir(dir);
    if (!entry) break;
    if (entry->d_name[0] == '.') continue;
    const std::string_view bytes(entry->d_name);
    DecodeUtf8(bytes, name);
    if (!MatchesDosMask(parts.pattern, name)) continue;
    if (!IsRegularFile(dir, *entry)) continue;
    // The table is written only once there is something to put in it.
    if (count == 0) ResetFileTable(table, AbsoluteDirectory(parts.directory));
    AddFileName(table, bytes);
    ++count;
  }
  closedir(dir);
  errno = 0;
}
