#include "export/export_batch.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "platform/machine/write_all.h"

namespace {

// A report goes through the pipe as one line, "INDEX KIND TEXT\n", written
// with one write of at most PIPE_BUF bytes so that it arrives whole.
constexpr std::size_t kLongestText = 2048;
constexpr char kWritten = 'W';
constexpr char kFailed = 'F';
constexpr char kNote = 'N';

// A newline inside the text would end the line early, so it becomes a space. An empty text still
// leaves the space after the kind, which Decode counts on: "3 W ".
std::string Encode(int index, char kind, const std::string& text) {
  std::string line = std::to_string(index) + ' ' + kind + ' ';
  std::string shown = text.substr(0, kLongestText);
  for (char& c : shown) {
    if (c == '\n') c = ' ';
  }
  return line + shown + '\n';
}

// Takes the line without its newline. In "12 F bad" the first space is at 2, the kind at 3 and the
// text from 5 on; "3 W " is just long enough and gives an empty text.
bool Decode(const std::string& line, int& index, char& kind, std::string& text) {
  const std::size_t space = line.find(' ');
  // "INDEX KIND " at least.
  if (space == std::string::npos || line.size() < space + 3) return false;
  index = std::atoi(line.c_str());
  kind = line[space + 1];
  text = line.substr(space + 3);
  return true;
}

// The note goes before the result, the order in which a worker sends them too.
std::vector<FileReport> ReportsOf(int index, const ExportResult& result) {
  std::vector<FileReport> reports;
  if (!result.note.empty()) reports.push_back({index, true, result.note, true});
  reports.push_back({index, result.written, result.failure, false});
  return reports;
}

// The threads a picture's writer may deflate on: the cores shared among
// the jobs, so that a batch does not ask for more than the machine has.
int ThreadsPerJob(int jobs) { return std::max(1, AvailableCores() / std::max(1, jobs)); }

// Draws the files in list order, so the reports come in that order as well, which workers do not
// promise. Either callback may be empty.
int RunHere(const std::vector<std::string>& files, const ExportOptions& options, const PictureFonts& fonts,
            const BatchOptions& batch) {
  PngWriter png;
  png.SetThreads(ThreadsPerJob(1));
  int failed = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const ExportResult result = ExportPicture(files[i], options, fonts, png);
    if (!result.written) ++failed;
    for (const FileReport& report : ReportsOf(static_cast<int>(i), result)) {
      if (batch.report) batch.report(report);
    }
    if (batch.progress) batch.progress(static_cast<int>(i) + 1, static_cast<int>(files.size()));
  }
  return failed;
}

// A worker ends when its parent ends, however that ends (a SIGKILL gives
// the parent no time to end its workers): the kernel then sends the worker
// SIGTERM, which removes the picture it was writing. A parent that ended
// before the worker asked for that is seen at once, as another parent.
void EndWithParent(pid_t parent) {
  RemoveTemporaryPictureOn(SIGTERM);
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(0);
}

// Runs in the forked child and must not return into the parent's code. It leaves by _exit, so exit
// handlers and buffered output copied from the parent are not run or written twice.
[[noreturn]] void WorkerMain(const std::vector<std::string>& files, const ExportOptions& options,
                             const PictureFonts& fonts, std::atomic<int>* next, int out, int jobs) {
  PngWriter png;
  // 8 cores and 3 jobs give 2 threads each; 2 cores and 4 jobs give 0, raised to 1.
  png.SetThreads(ThreadsPerJob(jobs));
  const int count = static_cast<int>(files.size());
  for (;;) {
    // The atomic step gives each index to one worker only. The counter runs past the end, since
    // each worker that finishes the list takes one index too many.
    const int i = next->fetch_add(1);
    if (i >= count) break;
    const ExportResult result = ExportPicture(files[i], options, fonts, png);
    std::string lines;
    if (!result.note.empty()) lines += Encode(i, kNote, result.note);
    lines += Encode(i, result.written ? kWritten : kFailed, result.failure);
    // Without a way to report, further pictures would count as failed anyway, so the worker stops.
    if (WriteAll(out, lines.data(), lines.size()) != 0) break;
  }
  ::_exit(0);
}

// The parent's view of a child: `fd` is the read end, -1 once closed, and `pending` holds the
// start of a line whose newline has not arrived.
struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::string pending;
};

}  // namespace

int AvailableCores() {
  cpu_set_t set;
  // The affinity mask comes first because the process may be confined to fewer cores than are
  // online.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

int RunBatch(const std::vector<std::string>& files, const ExportOptions& options, const PictureFonts& fonts,
             const BatchOptions& batch) {
  const int count = static_cast<int>(files.size());
  const int jobs = std::min(batch.jobs, count);
  if (jobs <= 1) return RunHere(files, options, fonts, batch);

  void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return RunHere(files, options, fonts, batch);
  auto* next = new (shared) std::atomic<int>(0);

  const pid_t parent = ::getpid();
  std::vector<Worker> workers;
  for (int j = 0; j < jobs; ++j) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) break;
    const pid_t pid = ::fork();
    if (pid == 0) {
      EndWithParent(parent);
      ::close(ends[0]);
      for (const Worker& w : workers) ::close(w.fd);
      WorkerMain(files, options, fonts, next, ends[1], jobs);
    }
    ::close(ends[1]);
    if (pid < 0) {
      ::close(ends[0]);
      break;
    }
    workers.push_back({pid, ends[0], {}});
  }
  if (workers.empty()) {
    ::munmap(shared, sizeof(std::atomic<int>));
    return RunHere(files, options, fonts, batch);
  }

  std::vector<bool> reported(files.size(), false);
  int done = 0;
  int failed = 0;
  auto handleLine = [&](const std::string& line) {
    int index;
    char kind;
    std::string text;
    if (!Decode(line, index, kind, text) || index < 0 || index >= count || reported[index]) return;
    FileReport report{index, kind != kFailed, text, kind == kNote};
    if (kind != kNote) {
      reported[index] = true;
      ++done;
      if (kind == kFailed) ++failed;
    }
    if (batch.report) batch.report(report);
    if (kind != kNote && batch.progress) batch.progress(done, count);
  };

  std::vector<pollfd> fds;
  std::vector<Worker*> polled;
  for (;;) {
    fds.clear();
    polled.clear();
    for (Worker& w : workers) {
      if (w.fd < 0) continue;
      fds.push_back({w.fd, POLLIN, 0});
      polled.push_back(&w);
    }
    if (fds.empty()) break;
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      Worker& w = *polled[k];
      char buffer[4096];
      const ssize_t got = ::read(w.fd, buffer, sizeof buffer);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {
        ::close(w.fd);
        w.fd = -1;
        continue;
      }
      w.pending.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; (end = w.pending.find('\n')) != std::string::npos;) {
        handleLine(w.pending.substr(0, end));
        w.pending.erase(0, end + 1);
      }
    }
  }
  for (const Worker& w : workers) {
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::munmap(shared, sizeof(std::atomic<int>));

  // A file that no worker reported on was being drawn by one that died (or
  // was never reached when no worker could be started).
  for (int i = 0; i < count; ++i) {
    if (reported[i]) continue;
    ++failed;
    ++done;
    if (batch.report) batch.report({i, false, "its worker ended before it was drawn", false});
    if (batch.progress) batch.progress(done, count);
  }
  return failed;
}
