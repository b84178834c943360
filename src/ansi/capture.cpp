#include "ansi/capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ansi/file_message.h"
#include "platform/console.h"
#include "platform/screen_model.h"
#include "platform/write_all.h"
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

// A capture file of the same name that is marked read-only is not
// replaced, as the PC refused to write over a read-only file. Without a
// write bit a file counts as read-only for every user, root included.
int RefusesOverwrite(const std::string& name) {
  struct stat info;
  if (::lstat(name.c_str(), &info) != 0) return 0;  // no such file: nothing to refuse
  if (S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  if (S_ISREG(info.st_mode) && ::access(name.c_str(), W_OK) != 0) return errno;
  return 0;
}

// Writes the bytes under a temporary name beside the target and renames it
// over the target once they are all on disk, so that a failed snapshot
// leaves no partial file and keeps an earlier file of that name whole.
int WriteCaptureFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  if (const int refused = RefusesOverwrite(name); refused != 0) return refused;

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;

  FileDescriptor file(fd);
  int error = WriteAll(file.Get(), bytes.data(), bytes.size());
  if (file.Close() != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), name.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

}  // namespace

void TakeSnapshot(int mode) {
  const std::string name = "file" + std::to_string(Settings.CaptureNumber) + ".cap";
  ++Settings.CaptureNumber;

  // The cells always come from the start of the colour memory, whatever
  // mode the screen is in now: the mode decides only how many.
  const int cells = mode == kTallMode ? kTallScreenCells : kScreenCells;
  const std::uint8_t* memory = VideoCells();
  const std::vector<std::uint8_t> bytes(memory, memory + 2 * cells);

  if (const int error = WriteCaptureFile(name, bytes); error != 0) {
    ShowFileError("Cannot write", name, error);
  }
}

void ShowCapture(int /*mode*/) {
  const std::string& path = Settings.ViewedCaptureFile;
  // Non-blocking, so that a name that has become a pipe since the scan
  // cannot hang the viewer; a regular file reads as usual.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.IsOpen()) {
    ShowFileError("Cannot open", path, errno);
    return;
  }
  struct stat info;
  if (::fstat(file.Get(), &info) != 0) {
    ShowFileError("Cannot read", path, errno);
    return;
  }
  // A directory opens for reading here, but it was never a file to show.
  if (S_ISDIR(info.st_mode)) {
    ShowFileError("Cannot open", path, EISDIR);
    return;
  }

  // Only the low 16 bits of the size count, read as a signed number.
  const auto size = static_cast<std::int16_t>(static_cast<std::uint16_t>(info.st_size & 0xFFFF));
  const int cells = size < 0 ? 0 : std::min(size / 2, kColourMemoryCells);
  std::vector<std::uint8_t> bytes(2 * static_cast<std::size_t>(cells));
  std::size_t got = 0;
  if (const int error = ReadUpTo(file.Get(), bytes.data(), bytes.size(), got); error != 0) {
    ShowFileError("Cannot read", path, error);
    return;
  }

  if (size == kScreenBytes) {
    SetTextMode(3);
  } else if (size == kTallScreenBytes) {
    SetTextMode(kTallMode);
  }
  // A file that shrank since its size was taken gives the cells it still holds.
  std::uint8_t* memory = VideoCells();
  if (got >= 2) std::memcpy(memory, bytes.data(), got & ~std::size_t{1});

  ReadLine();
  file.Close();
  SetTextMode(3);
}
