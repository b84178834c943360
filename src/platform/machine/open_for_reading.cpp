#include "platform/machine/open_for_reading.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/machine/archive_library.h"
#include "platform/machine/folder.h"
#include "platform/machine/write_all.h"

namespace {

// Closes the descriptor, keeps `error`, and gives the failure result.
int Refuse(int fd, int reason, int& error) {
  ::close(fd);
  error = reason;
  return -1;
}

// The member of an archive at `path`, read into memory, as a descriptor of
// that memory: it reads, seeks and has a size as the file would, and
// nothing of it is ever on disk.
int OpenMember(const std::string& path, int& error) {
  std::string bytes;
  error = ReadArchiveMember(path, bytes);
  if (error != 0) return -1;
  const int fd = ::memfd_create("ansiscope-member", MFD_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (const int failed = WriteAll(fd, bytes.data(), bytes.size()); failed != 0) return Refuse(fd, failed, error);
  if (::lseek(fd, 0, SEEK_SET) != 0) return Refuse(fd, errno, error);
  return fd;
}

}  // namespace

int OpenForReading(const std::string& path, FileKind kind, int& error) {
  error = 0;
  // Inside an archive a relative name counts from the folder in it.
  const std::string target = CurrentFolderIsArchive() ? AbsoluteFolderPath(path) : path;
  // O_NONBLOCK: the open of a pipe without a writer, or of a device that
  // waits for a carrier, returns at once instead of waiting.
  int fd;
  do {
    fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  // A path that meets a file on its way may lead into an archive.
  if (fd < 0 && errno == ENOTDIR) return OpenMember(target, error);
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
  switch (error) {
    case kNotRegularFile:
      return "not a regular file";
    case kDamagedArchive:
      return "damaged archive";
    case kEncryptedMember:
      return "encrypted in the archive";
    case kArchivesTooDeep:
      return "archives nested too deep";
    case kNoArchiveLibrary:
      return ArchiveLibraryError().empty() ? "archives cannot be read" : ArchiveLibraryError();
    default:
      break;
  }
  return std::strerror(error);
}
