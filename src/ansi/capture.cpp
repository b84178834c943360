#include "ansi/capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ansi/file_message.h"
#include "platform/machine/console.h"
#include "platform/machine/open_for_reading.h"
#include "platform/machine/write_all.h"
#include "platform/text/screen_model.h"
#include "state/program_settings.h"

namespace {

constexpr int kTallMode = 259;  // 80 x 50
constexpr int kScreenCells = 2000;
constexpr int kTallScreenCells = 4000;
constexpr std::int16_t kScreenBytes = 2 * kScreenCells;
constexpr std::int16_t kTallScreenBytes = 2 * kTallScreenCells;

// Closes the descriptor on every way out, a thrown ProgramExit included.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // The result of close() matters for a file that was written: a full
  // disk may be reported only there.
  int Close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// Reads up to `size` bytes; `got` tells how many came before the end of the
// file. errno of a failing read, or 0.
int ReadUpTo(int fd, std::uint8_t* data, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, data + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

// A name that is taken, by a file, a link, a directory, anything, is never
// replaced: it may hold a capture of an earlier run or of another copy of
// the program working in the same directory.
enum class Placed { Done, NameTaken, Unsupported };

// Renaming without replacing is one step where the file system offers it.
Placed RenameWithoutReplacing(const std::string& temporary, const std::string& name, int& error) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return Placed::Done;
  error = errno;
  if (error == EEXIST) return Placed::NameTaken;
  if (error == EINVAL || error == ENOSYS || error == ENOTSUP) return Placed::Unsupported;
  return Placed::Done;
}

// A second name for the written file is given only if it is free.
Placed LinkWithoutReplacing(const std::string& temporary, const std::string& name, int& error) {
  if (::link(temporary.c_str(), name.c_str()) == 0) return Placed::Done;
  error = errno;
  if (error == EEXIST) return Placed::NameTaken;
  // EPERM is how FAT and some network file systems refuse hard links.
  if (error == EPERM || error == ENOTSUP || error == ENOSYS || error == EMLINK) return Placed::Unsupported;
  return Placed::Done;
}

// Where neither works the file is created under its name only if the name
// is free, and written there; a failed write removes what it began.
Placed CreateWithoutReplacing(const std::string& name, const std::vector<std::uint8_t>& bytes, int& error) {
  FileDescriptor file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!file.IsOpen()) {
    error = errno;
    return error == EEXIST ? Placed::NameTaken : Placed::Done;
  }
  error = WriteAll(file.Get(), bytes.data(), bytes.size());
  if (file.Close() != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(name.c_str());
  return Placed::Done;
}

// Gives the written temporary file the name `name` unless something has
// that name already: Done (with `error` 0, or the errno of a failure) or
// NameTaken. The temporary name is gone afterwards either way, except when
// the name was taken.
Placed PlaceUnderName(const std::string& temporary, const std::string& name,
                      const std::vector<std::uint8_t>& bytes, int& error) {
  error = 0;
  Placed placed = RenameWithoutReplacing(temporary, name, error);
  if (placed == Placed::Done) {
    if (error != 0) ::unlink(temporary.c_str());
    return placed;
  }
  if (placed == Placed::NameTaken) return placed;
  error = 0;
  placed = LinkWithoutReplacing(temporary, name, error);
  if (placed == Placed::Unsupported) {
    error = 0;
    placed = CreateWithoutReplacing(name, bytes, error);
  }
  if (placed == Placed::Done) ::unlink(temporary.c_str());
  return placed;
}

std::string CaptureName(int number) { return "file" + std::to_string(number) + ".cap"; }

// Writes the bytes under a temporary name first, so that a failed snapshot
// leaves no partial file, then gives them the first free name from
// Settings.CaptureNumber on. Two copies of the program in one directory
// therefore never write the same name, and none replaces a file. The number
// ends past the name written, or past the name tried when writing failed.
int WriteCaptureFile(const std::vector<std::uint8_t>& bytes, std::string& name) {
  name = CaptureName(Settings.CaptureNumber);

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = ".capture." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      const int error = errno;
      ++Settings.CaptureNumber;
      return error;
    }
  }
  if (fd < 0) {
    ++Settings.CaptureNumber;
    return EEXIST;
  }

  FileDescriptor file(fd);
  int error = WriteAll(file.Get(), bytes.data(), bytes.size());
  if (file.Close() != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    ++Settings.CaptureNumber;
    return error;
  }

  for (;;) {
    name = CaptureName(Settings.CaptureNumber);
    const bool last = Settings.CaptureNumber == std::numeric_limits<int>::max();
    if (!last) ++Settings.CaptureNumber;
    if (PlaceUnderName(temporary, name, bytes, error) == Placed::Done) return error;
    if (last) {
      ::unlink(temporary.c_str());
      return EEXIST;
    }
  }
}

}  // namespace

void TakeSnapshot(int mode) {
  // The cells always come from the start of the colour memory, whatever
  // mode the screen is in now: the mode decides only how many.
  const int cells = mode == kTallMode ? kTallScreenCells : kScreenCells;
  const std::uint8_t* memory = VideoCells();
  const std::vector<std::uint8_t> bytes(memory, memory + 2 * cells);

  std::string name;
  if (const int error = WriteCaptureFile(bytes, name); error != 0) {
    ShowFileError("Cannot write", name, error);
  }
}

int LoadCapture(const std::string& path, const char*& failedStep) {
  // The open never waits, so a name that has become a pipe or a device
  // since the scan cannot hang the viewer; its size of 0 gives an empty
  // picture. Only a directory is refused, as it cannot be read at all.
  failedStep = "Cannot open";
  int openError = 0;
  FileDescriptor file(OpenForReading(path, FileKind::Any, openError));
  if (!file.IsOpen()) return openError;
  struct stat info;
  if (::fstat(file.Get(), &info) != 0) {
    failedStep = "Cannot read";
    return errno;
  }
  if (S_ISDIR(info.st_mode)) return EISDIR;
  // A pipe or a device is not read at all: a read could wait, or fail at
  // once on the descriptor that does not block, and what it sends is no picture.
  if (!S_ISREG(info.st_mode)) info.st_size = 0;

  // Only the low 16 bits of the size count, read as a signed number.
  const auto size = static_cast<std::int16_t>(static_cast<std::uint16_t>(info.st_size & 0xFFFF));
  const int cells = size < 0 ? 0 : std::min(size / 2, kColourMemoryCells);
  std::vector<std::uint8_t> bytes(2 * static_cast<std::size_t>(cells));
  std::size_t got = 0;
  if (const int error = ReadUpTo(file.Get(), bytes.data(), bytes.size(), got); error != 0) {
    failedStep = "Cannot read";
    return error;
  }

  if (size == kScreenBytes) {
    SetTextMode(3);
  } else if (size == kTallScreenBytes) {
    SetTextMode(kTallMode);
  }
  // A file that shrank since its size was taken gives the cells it still holds.
  std::uint8_t* memory = VideoCells();
  if (got >= 2) std::memcpy(memory, bytes.data(), got & ~std::size_t{1});
  return 0;
}

void ShowCapture(int /*mode*/) {
  const std::string& path = Settings.ViewedCaptureFile;
  const char* failedStep = nullptr;
  if (const int error = LoadCapture(path, failedStep); error != 0) {
    ShowFileError(failedStep, path, error);
    return;
  }
  ReadLine();
  SetTextMode(3);
}
