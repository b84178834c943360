#include "platform/child/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/machine/exec_error.h"
#include "platform/machine/process_table.h"
#include "platform/machine/signals.h"

extern char** environ;

namespace {

// In the child between fork and exec only async-signal-safe calls: the
// program has other threads (audio), whose locks a fork may have copied
// held. The error number goes up the pipe; the exit code is never read.
[[noreturn]] void StartChild(int slave, int errorPipe, const char* path, char* const* argv) {
  int error = 0;
  if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) < 0) {
    error = errno;
  } else {
    for (int fd = 0; fd < 3; ++fd) {
      if (dup2(slave, fd) < 0) error = errno;
    }
  }
  if (error == 0) {
    if (slave > 2) close(slave);
    RestoreSignalsForChild();
    // Nothing of the program's own (its terminal, its audio device) is
    // handed on: every descriptor past the three is closed at the exec.
    if (close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
      // A kernel without the call: one descriptor at a time.
      const long most = sysconf(_SC_OPEN_MAX);
      for (int fd = 3; fd < (most > 0 && most < 65536 ? most : 65536); ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    execve(path, argv, environ);
    error = errno;
  }
  [[maybe_unused]] const ssize_t n = write(errorPipe, &error, sizeof error);
  _exit(127);
}

int OpenPseudoTerminal(int& master, int& slave) {
  master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return errno;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    const int error = errno;
    close(master);
    return error;
  }
  const char* name = ptsname(master);
  slave = name ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (slave < 0) {
    const int error = errno;
    close(master);
    return error;
  }
  return 0;
}

// The live processes of the session `session` (zombies do not count: they
// are gone but for their parent's collection). A shell puts its jobs in
// process groups of their own, so only the session finds them all.
std::vector<pid_t> SessionMembers(pid_t session) {
  std::vector<pid_t> members;
  std::vector<ProcessEntry> processes;
  ReadProcessTable(&processes);
  for (const ProcessEntry& process : processes) {
    if (process.session == session && process.state != 'Z') members.push_back(process.pid);
  }
  return members;
}

void SignalSession(pid_t session, int signal) {
  kill(-session, signal);
  for (pid_t member : SessionMembers(session)) kill(member, signal);
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (!collected_) HangUp(std::chrono::milliseconds(500));
  CloseMaster();
}

void ChildProcess::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

int ChildProcess::Start(const ChildCommand& command, const termios& mode, const winsize& size) {
  // Everything the child needs is made before the fork.
  std::vector<char*> argv;
  for (const std::string& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(command.path.c_str()));
  argv.push_back(nullptr);

  int slave = -1;
  if (const int error = OpenPseudoTerminal(master_, slave); error != 0) return ProgramErrorCode(error);
  tcsetattr(slave, TCSANOW, &mode);
  ioctl(slave, TIOCSWINSZ, &size);
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) {
    const int error = errno;
    close(slave);
    CloseMaster();
    return ProgramErrorCode(error);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(errorPipe[0]);
    StartChild(slave, errorPipe[1], command.path.c_str(), argv.data());
  }
  const int forkError = errno;
  close(errorPipe[1]);
  close(slave);
  if (pid < 0) {
    close(errorPipe[0]);
    CloseMaster();
    return ProgramErrorCode(forkError);
  }
  pid_ = pid;
  collected_ = false;
  int error = 0;
  ssize_t n;
  do {
    n = read(errorPipe[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  close(errorPipe[0]);
  if (n == static_cast<ssize_t>(sizeof error)) {
    // The exec failed: the child has ended or is about to.
    while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    collected_ = true;
    pid_ = -1;
    CloseMaster();
    return ProgramErrorCode(error);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return 0;
}

bool ChildProcess::Ended() {
  if (collected_) return true;
  siginfo_t info{};
  // Stops are taken (and answered) first; an end is only looked at.
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WNOHANG) == 0 && info.si_pid == pid_) {
    kill(-pid_, SIGCONT);
    kill(pid_, SIGCONT);
  }
  info = siginfo_t{};
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

void ChildProcess::Collect() {
  if (collected_) return;
  // What is left of the session hears its terminal hang up, as when a
  // terminal closes; a process that ignores that was meant to live on.
  SignalSession(pid_, SIGHUP);
  SignalSession(pid_, SIGCONT);
  while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  collected_ = true;
}

void ChildProcess::HangUp(std::chrono::milliseconds grace) {
  if (collected_) return;
  // The child leads its own session; its jobs may sit in process groups of
  // their own. The continue wakes a stopped member, so that it sees the
  // hang-up.
  SignalSession(pid_, SIGHUP);
  SignalSession(pid_, SIGCONT);
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (!(Ended() && SessionMembers(pid_).empty()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // What did not end in time is killed.
  SignalSession(pid_, SIGKILL);
  kill(pid_, SIGKILL);
  while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  collected_ = true;
}
