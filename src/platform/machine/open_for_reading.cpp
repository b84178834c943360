#include "platform/machine/open_for_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Closes the descriptor, keeps `error`, and gives the failure result.
int Refuse(int fd, int reason, int& error) {
  ::close(fd);
  error = reason;
  return -1;
}

}  // namespace

int OpenForReading(const std::string& path, FileKind kind, int& error) {
  error = 0;
  // O_NONBLOCK: the open of a pipe without a writer, or of a device that
  // waits for a carrier, returns at once instead of waiting.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) return Refuse(fd, errno, error);
  const bool regular = S_ISREG(info.st_mode);
  if (kind == FileKind::Regular && !regular) {
    return Refuse(fd, S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile, error);
  }
  // A regular file never makes a read wait for long, but on some file
  // systems a non-blocking read may fail with EAGAIN instead of waiting
  // for its data: read it as files are read.
  if (regular) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Refuse(fd, errno, error);
  }
  return fd;
}

std::string OpenErrorText(int error) {
  if (error == kNotRegularFile) return "not a regular file";
  return std::strerror(error);
}
