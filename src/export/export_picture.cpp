#include "export/export_picture.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace {

std::string BaseName(const std::string& path) {
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const std::size_t slash = path.rfind('/', end - 1);
  return slash == std::string::npos ? path.substr(0, end) : path.substr(slash + 1, end - slash - 1);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Renames without replacing anything that is there, which two pictures of
// the same name made at the same time would otherwise do to each other.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link fails as well when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// The signals that end a run from outside; each removes the temporary
// picture first.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The temporary picture being written, for the signal handler: a fixed
// buffer and a flag, as a handler may touch nothing else.
char gTemporary[PATH_MAX];
volatile sig_atomic_t gHaveTemporary = 0;

void RemoveTemporaryAndEnd(int signal) {
  if (gHaveTemporary) ::unlink(gTemporary);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Names the temporary picture to the handler while it exists.
class TemporaryNoted {
 public:
  explicit TemporaryNoted(const std::string& path) {
    if (path.size() >= sizeof gTemporary) return;
    std::memcpy(gTemporary, path.c_str(), path.size() + 1);
    gHaveTemporary = 1;
  }
  ~TemporaryNoted() { gHaveTemporary = 0; }
  TemporaryNoted(const TemporaryNoted&) = delete;
  TemporaryNoted& operator=(const TemporaryNoted&) = delete;
};

// The signals above held back while the temporary picture is made and
// noted, so that none can end the process in between and leave it behind.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kEndingSignals) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

std::string Exists(const std::string& output) { return output + " exists (--force replaces it)"; }

}  // namespace

void RemoveTemporaryPictureOnSignals() {
  for (int signal : kEndingSignals) {
    struct sigaction old {};
    // A signal the caller ignores (nohup, a shell's background job) stays ignored.
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    RemoveTemporaryPictureOn(signal);
  }
}

void RemoveTemporaryPictureOn(int signal) {
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryAndEnd;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

std::string PictureNameFor(const std::string& input, const std::string& outDir) {
  if (outDir.empty()) return input + ".png";
  const std::string separator = (!outDir.empty() && outDir.back() == '/') ? "" : "/";
  return outDir + separator + BaseName(input) + ".png";
}

ExportResult ExportPicture(const std::string& input, const ExportOptions& options, const PictureFonts& fonts,
                           PngWriter& png) {
  ExportResult result;
  result.output = PictureNameFor(input, options.outDir);
  struct stat info;
  if (!options.force && ::lstat(result.output.c_str(), &info) == 0) {
    result.failure = Exists(result.output);
    return result;
  }

  std::string temporary = DirectoryOf(result.output) + "/." + BaseName(result.output) + ".XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  std::optional<SignalsHeld> held(std::in_place);
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    result.failure = "cannot write into " + DirectoryOf(result.output) + ": " + std::strerror(errno);
    return result;
  }
  temporary = name.data();
  const TemporaryNoted noted(temporary);
  held.reset();

  PictureRequest request;
  request.input = input;
  request.mode = options.mode;
  request.tall = options.tall;
  request.columns = options.columns;
  const PictureResult picture = DrawPicture(request, fonts, png, fd);
  std::string failure = picture.reason;
  if (failure.empty() && ::fchmod(fd, 0666 & ~options.umask) != 0) {
    failure = std::string("cannot write the picture: ") + std::strerror(errno);
  }
  if (::close(fd) != 0 && failure.empty()) failure = std::string("cannot write the picture: ") + std::strerror(errno);
  if (failure.empty()) {
    const int error = options.force ? (::rename(temporary.c_str(), result.output.c_str()) == 0 ? 0 : errno)
                                    : RenameNoReplace(temporary, result.output);
    if (error == EEXIST) {
      failure = Exists(result.output);
    } else if (error != 0) {
      failure = "cannot write " + result.output + ": " + std::strerror(error);
    }
  }
  if (!failure.empty()) {
    ::unlink(temporary.c_str());
    result.failure = failure;
    return result;
  }
  result.written = true;
  if (picture.narrowed) {
    result.note = "its record asks for more than " + std::to_string(kMostColumns) + " columns; drawn " +
                  std::to_string(kMostColumns) + " wide";
  }
  if (picture.cutShort) {
    if (!result.note.empty()) result.note += "; ";
    result.note += "the picture ends after " + std::to_string(kMostPictureRows) + " rows; the file goes on";
  }
  return result;
}
