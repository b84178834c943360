#include "platform/machine/folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/machine/archive_format.h"
#include "platform/machine/archive_library.h"
#include "platform/machine/open_for_reading.h"

namespace {

// The folder inside an archive that is current (absolute, normal form);
// empty while the working directory is.
std::string gArchiveFolder;

constexpr std::size_t kReadChunk = 64u << 10;

std::string WorkingDirectory() {
  char path[PATH_MAX];
  if (!::getcwd(path, sizeof path)) return "/";
  return path;
}

// An absolute path with its "." and ".." parts and repeated slashes taken
// out as the words say, without asking the file system.
std::string Normalized(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string normal;
  for (const std::string_view part : parts) {
    normal.push_back('/');
    normal.append(part);
  }
  return normal.empty() ? "/" : normal;
}

// A member's name as a path that can be used: "./" in front and "/" behind
// dropped; false for a name that is empty, absolute, holds an empty, "."
// or ".." part, or holds a control byte.
bool SafeMemberName(const char* raw, std::string& name) {
  if (raw == nullptr) return false;
  std::string_view text(raw);
  while (text.starts_with("./")) text.remove_prefix(2);
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  if (text.empty() || text.front() == '/' || text.size() > PATH_MAX) return false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find('/', at);
    const std::string_view part = text.substr(at, end == std::string_view::npos ? end : end - at);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  name.assign(text);
  return true;
}

// Splits an absolute path at its first part that is no directory: that
// file, which must be a regular one, and the rest of the path after it.
// The type is looked at before anything is opened, so that a pipe or a
// device is never opened as an archive. EISDIR when all of it is a
// directory.
int SplitAtFile(const std::string& path, std::string& file, std::string& rest) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = path.find('/', at + 1);
    const std::string prefix = path.substr(0, end);
    struct stat status {};
    if (::stat(prefix.c_str(), &status) != 0) return errno;
    if (!S_ISDIR(status.st_mode)) {
      if (!S_ISREG(status.st_mode)) return kNotRegularFile;
      file = prefix;
      rest = end == std::string::npos ? std::string() : path.substr(end + 1);
      return 0;
    }
    if (end == std::string::npos) return EISDIR;
    at = end;
  }
}


// Where an archive's bytes come from: a descriptor of the file, or a
// member of the archive around it, in memory.
struct Source {
  int fd = -1;
  std::string_view bytes;  // when there is no descriptor
};

// What a walk over an archive's entries looks for.
class Visitor {
 public:
  virtual ~Visitor() = default;
  // The innermost archive has been opened; `rest` is the path inside it.
  virtual void Opened(std::string_view /*rest*/) {}
  // One entry by its safe name; an error code, or 0 to go on (with `stop`
  // set to end the walk).
  virtual int Entry(std::string_view rest, const std::string& name, bool regular, archive* reader,
                    archive_entry* entry, bool& stop) = 0;
};

// The decompressors that libarchive holds itself. One for which it would
// run an outside program instead (it says so with ARCHIVE_WARN) is left
// out: it is tried once on an archive object of its own.
using EnableCall = int (*)(archive*);
const std::vector<EnableCall>& BuiltInFilters(const ArchiveLibrary& library) {
  static const std::vector<EnableCall> filters = [&library] {
    std::vector<EnableCall> kept;
    for (const EnableCall enable : {library.support_filter_gzip, library.support_filter_bzip2,
                                    library.support_filter_xz, library.support_filter_zstd}) {
      archive* probe = library.read_new();
      if (probe == nullptr) continue;
      if (enable(probe) == ARCHIVE_OK) kept.push_back(enable);
      library.read_free(probe);
    }
    return kept;
  }();
  return filters;
}

class Reader {
 public:
  explicit Reader(const ArchiveLibrary& library) : library_(library), reader_(library.read_new()) {}
  ~Reader() {
    if (reader_ != nullptr) library_.read_free(reader_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  archive* get() const { return reader_; }

  // Opens the archive as the format its first bytes showed: libarchive
  // is given that format alone (a tar for a compressed stream, with the
  // decompressors), so it neither guesses nor reads as anything else.
  int Open(const Source& source, ArchiveFormat format) {
    if (reader_ == nullptr) return ENOMEM;
    EnableCall enable = nullptr;
    switch (format) {
      case ArchiveFormat::Zip:
        enable = library_.support_format_zip;
        break;
      case ArchiveFormat::Lha:
        enable = library_.support_format_lha;
        break;
      case ArchiveFormat::Rar:
        enable = library_.support_format_rar;
        break;
      case ArchiveFormat::Rar5:
        enable = library_.support_format_rar5;
        break;
      case ArchiveFormat::SevenZip:
        enable = library_.support_format_7zip;
        break;
      case ArchiveFormat::Cab:
        enable = library_.support_format_cab;
        break;
      case ArchiveFormat::Tar:
      case ArchiveFormat::Compressed:
        enable = library_.support_format_tar;
        break;
      case ArchiveFormat::None:
        return ENOTDIR;
    }
    if (enable(reader_) != ARCHIVE_OK) return kDamagedArchive;
    if (format == ArchiveFormat::Compressed) {
      for (const EnableCall filter : BuiltInFilters(library_)) filter(reader_);
    }
    const int opened = source.fd < 0 ? library_.read_open_memory(reader_, source.bytes.data(), source.bytes.size())
                                     : library_.read_open_fd(reader_, source.fd, kReadChunk);
    return opened == ARCHIVE_OK ? 0 : kDamagedArchive;
  }

 private:
  const ArchiveLibrary& library_;
  archive* reader_;
};

// Reads the data of the entry just read into `bytes`, never more than
// kMaxMemberBytes whatever its header says.
int ReadData(const ArchiveLibrary& library, archive* reader, archive_entry* entry, std::string& bytes) {
  bytes.clear();
  if (library.entry_is_encrypted(entry)) return kEncryptedMember;
  if (library.entry_size_is_set(entry)) {
    const la_int64_t size = library.entry_size(entry);
    if (size > static_cast<la_int64_t>(kMaxMemberBytes)) return EFBIG;
    if (size > 0) bytes.reserve(static_cast<std::size_t>(size));
  }
  for (;;) {
    // One byte past the cap tells a member that is too large.
    const std::size_t room = std::min(kReadChunk, kMaxMemberBytes + 1 - bytes.size());
    const std::size_t filled = bytes.size();
    bytes.resize(filled + room);
    const la_ssize_t got = library.read_data(reader, bytes.data() + filled, room);
    if (got < 0) {
      bytes.clear();
      return kDamagedArchive;
    }
    bytes.resize(filled + static_cast<std::size_t>(got));
    if (got == 0) return 0;
    if (bytes.size() > kMaxMemberBytes) {
      bytes.clear();
      bytes.shrink_to_fit();
      return EFBIG;
    }
  }
}

// Whether `rest` names `name` or something inside it.
bool Leads(std::string_view rest, std::string_view name, bool exactToo) {
  if (!rest.starts_with(name)) return false;
  if (rest.size() == name.size()) return exactToo;
  return rest[name.size()] == '/';
}

// Walks the entries of the archive of `source`, going into the member that
// `rest` leads through when that is an archive itself. With `intoExact`, a
// member that `rest` names whole is gone into as well (the path is a
// folder's).
int Walk(const ArchiveLibrary& library, const Source& source, ArchiveFormat format, std::string_view rest, int depth,
         bool intoExact, Visitor& visitor) {
  Reader reader(library);
  if (const int error = reader.Open(source, format); error != 0) return error;
  visitor.Opened(rest);
  std::string name;
  for (;;) {
    archive_entry* entry = nullptr;
    const int next = library.read_next_header(reader.get(), &entry);
    if (next == ARCHIVE_EOF) return 0;
    if (next < ARCHIVE_WARN) return kDamagedArchive;
    if (!SafeMemberName(library.entry_pathname(entry), name)) continue;
    const bool regular = library.entry_filetype(entry) == AE_IFREG && library.entry_hardlink(entry) == nullptr;
    if (regular && Leads(rest, name, intoExact)) {
      std::string inner;
      if (const int error = ReadData(library, reader.get(), entry, inner); error != 0) return error;
      const ArchiveFormat innerFormat = ArchiveFormatOf(std::string_view(inner).substr(0, kArchiveCheckBytes));
      if (innerFormat == ArchiveFormat::None) return ENOTDIR;
      if (depth >= kMaxArchiveDepth) return kArchivesTooDeep;
      const std::string_view innerRest = rest.size() == name.size() ? std::string_view() : rest.substr(name.size() + 1);
      return Walk(library, Source{-1, inner}, innerFormat, innerRest, depth + 1, intoExact, visitor);
    }
    bool stop = false;
    if (const int error = visitor.Entry(rest, name, regular, reader.get(), entry, stop); error != 0) return error;
    if (stop) return 0;
  }
}

// Opens the archive that the absolute `path` leads into and walks it.
int WalkPath(const std::string& path, bool intoExact, Visitor& visitor) {
  std::string file, rest;
  if (const int error = SplitAtFile(path, file, rest); error != 0) return error == EISDIR ? ENOTDIR : error;
  if (rest.empty() && !intoExact) return ENOTDIR;
  int error = 0;
  const int fd = OpenForReading(file, FileKind::Regular, error);
  if (fd < 0) return error;
  char first[kArchiveCheckBytes];
  ssize_t got;
  do {
    got = ::pread(fd, first, sizeof first, 0);
  } while (got < 0 && errno == EINTR);
  const ArchiveFormat format =
      got < 0 ? ArchiveFormat::None : ArchiveFormatOf(std::string_view(first, static_cast<std::size_t>(got)));
  if (got < 0) {
    error = errno;
  } else if (format == ArchiveFormat::None) {
    error = ENOTDIR;
  } else if (const ArchiveLibrary* library = Archives(); library == nullptr) {
    error = kNoArchiveLibrary;
  } else {
    error = Walk(*library, Source{fd, {}}, format, rest, 1, intoExact, visitor);
  }
  ::close(fd);
  return error;
}

// The same on an archive held whole in memory.
int WalkBytes(std::string_view bytes, std::string_view rest, bool intoExact, Visitor& visitor) {
  const ArchiveFormat format = ArchiveFormatOf(bytes.substr(0, kArchiveCheckBytes));
  if (format == ArchiveFormat::None) return ENOTDIR;
  const ArchiveLibrary* library = Archives();
  if (library == nullptr) return kNoArchiveLibrary;
  return Walk(*library, Source{-1, bytes}, format, rest, 1, intoExact, visitor);
}

class FolderLister : public Visitor {
 public:
  explicit FolderLister(const std::function<void(std::string_view)>& visit) : visit_(visit) {}
  // What listing the folder came to, given the walk's answer: an archive
  // damaged further on lists what came before, one damaged from its start
  // is refused.
  int Result(int walked) const {
    if (found_ && (walked == 0 || entries_)) return 0;
    return walked != 0 ? walked : ENOENT;
  }

  void Opened(std::string_view rest) override {
    if (rest.empty()) found_ = true;
  }
  int Entry(std::string_view rest, const std::string& name, bool regular, archive*, archive_entry* entry,
            bool&) override {
    entries_ = true;
    std::string_view below = name;
    if (!rest.empty()) {
      if (!Leads(name, rest, !regular)) return 0;
      found_ = true;
      if (name.size() == rest.size()) return 0;
      below.remove_prefix(rest.size() + 1);
    }
    if (!regular || below.size() > NAME_MAX || Archives()->entry_is_encrypted(entry)) return 0;
    const std::size_t slash = below.rfind('/');
    if (below[slash == std::string_view::npos ? 0 : slash + 1] == '.') return 0;
    visit_(below);
    return 0;
  }

 private:
  const std::function<void(std::string_view)>& visit_;
  bool found_ = false;
  bool entries_ = false;
};

class MemberReader : public Visitor {
 public:
  explicit MemberReader(std::string& bytes) : bytes_(bytes) {}
  bool found() const { return found_; }

  int Entry(std::string_view rest, const std::string& name, bool regular, archive* reader, archive_entry* entry,
            bool& stop) override {
    if (name != rest) {
      // A folder of the archive may have no entry of its own.
      if (Leads(name, rest, false)) folder_ = true;
      return 0;
    }
    stop = true;
    found_ = true;
    if (!regular) return Archives()->entry_filetype(entry) == AE_IFDIR ? EISDIR : kNotRegularFile;
    return ReadData(*Archives(), reader, entry, bytes_);
  }
  int Missing() const { return folder_ ? EISDIR : ENOENT; }

 private:
  std::string& bytes_;
  bool found_ = false;
  bool folder_ = false;
};

}  // namespace

void NameTheDefaultTimeZone() {
  if (std::getenv("TZ") == nullptr) ::setenv("TZ", ":/etc/localtime", 0);
}

std::string CurrentFolder() { return gArchiveFolder.empty() ? WorkingDirectory() : gArchiveFolder; }

bool CurrentFolderIsArchive() { return !gArchiveFolder.empty(); }

std::string AbsoluteFolderPath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return Normalized(path);
  return Normalized(CurrentFolder() + "/" + path);
}

int EnterFolder(const std::string& path) {
  // A directory is entered as the system enters it (a link and its ".."
  // as the system reads them); only a path that meets a file on its way is
  // looked at as one into an archive.
  const std::string& direct = gArchiveFolder.empty() ? path : AbsoluteFolderPath(path);
  if (::chdir(direct.c_str()) == 0) {
    gArchiveFolder.clear();
    return 0;
  }
  if (errno != ENOTDIR) return errno;
  const std::string absolute = AbsoluteFolderPath(path);
  const std::function<void(std::string_view)> ignore = [](std::string_view) {};
  FolderLister lister(ignore);
  if (const int error = lister.Result(WalkPath(absolute, true, lister)); error != 0) return error;
  std::string file, rest;
  if (const int split = SplitAtFile(absolute, file, rest); split != 0) return split;
  const std::string holder = file.substr(0, std::max<std::size_t>(1, file.rfind('/')));
  if (::chdir(holder.c_str()) != 0) return errno;
  gArchiveFolder = absolute;
  return 0;
}

bool SplitArchivePath(const std::string& path, std::string& archive, std::string& inside) {
  if (SplitAtFile(AbsoluteFolderPath(path), archive, inside) != 0) return false;
  int error = 0;
  const int fd = OpenForReading(archive, FileKind::Regular, error);
  if (fd < 0) return false;
  char first[kArchiveCheckBytes];
  const ssize_t got = ::pread(fd, first, sizeof first, 0);
  ::close(fd);
  return got > 0 && ArchiveFormatOf(std::string_view(first, static_cast<std::size_t>(got))) != ArchiveFormat::None;
}

bool IsInsideArchive(const std::string& path) {
  std::string file, rest;
  return SplitArchivePath(path, file, rest) && !rest.empty();
}

int ListArchiveFolder(const std::string& path, const std::function<void(std::string_view)>& visit) {
  FolderLister lister(visit);
  return lister.Result(WalkPath(AbsoluteFolderPath(path), true, lister));
}

int ReadArchiveMember(const std::string& path, std::string& bytes) {
  bytes.clear();
  MemberReader reader(bytes);
  const int error = WalkPath(AbsoluteFolderPath(path), false, reader);
  if (error != 0 || reader.found()) return error;
  return reader.Missing();
}

int ListArchiveBytes(std::string_view bytes, const std::function<void(std::string_view)>& visit) {
  FolderLister lister(visit);
  return lister.Result(WalkBytes(bytes, {}, true, lister));
}

int ReadArchiveBytesMember(std::string_view bytes, const std::string& member, std::string& out) {
  out.clear();
  MemberReader reader(out);
  const int error = WalkBytes(bytes, member, false, reader);
  if (error != 0 || reader.found()) return error;
  return reader.Missing();
}
