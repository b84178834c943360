#include "platform/signals.h"

#include "platform/write_all.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

struct Step {
  enum Kind { kWrite, kTermios, kSignals } kind;
  int fd;
  const char* undo;
  const char* redo;
  termios saved, changed;
};

constexpr int kMostSteps = 16;
std::array<Step, kMostSteps> gSteps;
volatile sig_atomic_t gStepCount = 0;

constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT,
                           SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kCaughtCount = sizeof kCaught / sizeof kCaught[0];
struct sigaction gOldActions[kCaughtCount];

int gWakePipe[2] = {-1, -1};
volatile sig_atomic_t gTermination = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gContinued = 0;
// Set once a byte is in the wake pipe, so that draining it costs no read
// while no signal came.
volatile sig_atomic_t gWakePending = 0;

// The terminal may be gone; then there is nothing more to put back.
void WriteText(int fd, const char* bytes) {
  if (bytes) WriteAll(fd, bytes, std::strlen(bytes));
}

void RestoreHandlers() {
  for (int i = 0; i < kCaughtCount; ++i) sigaction(kCaught[i], &gOldActions[i], nullptr);
  for (int& fd : gWakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void Undo(const Step& step) {
  switch (step.kind) {
    case Step::kWrite:
      WriteText(step.fd, step.undo);
      break;
    case Step::kTermios:
      tcsetattr(step.fd, TCSANOW, &step.saved);
      break;
    case Step::kSignals:
      RestoreHandlers();
      break;
  }
}

void Redo(const Step& step) {
  switch (step.kind) {
    case Step::kWrite:
      WriteText(step.fd, step.redo);
      break;
    case Step::kTermios:
      tcsetattr(step.fd, TCSANOW, &step.changed);
      break;
    case Step::kSignals:
      break;
  }
}

void Push(const Step& step) {
  if (gStepCount >= kMostSteps) return;
  gSteps[gStepCount] = step;
  gStepCount = gStepCount + 1;
}

void Wake() {
  const int saved = errno;
  if (gWakePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(gWakePipe[1], &byte, 1);
  }
  // After the byte: a drain that runs between the two finds the flag clear
  // and leaves the byte for the next one, which the byte itself wakes.
  gWakePending = 1;
  errno = saved;
}

void OnTermination(int signal) {
  if (gTermination != 0) {
    RunUndoSteps();
    _exit(signal == SIGINT ? 255 : 128 + signal);
  }
  gTermination = signal;
  Wake();
}

void OnResize(int) {
  gResized = 1;
  Wake();
}

void OnContinue(int) {
  gContinued = 1;
  gResized = 1;
  Wake();
}

// Suspended from outside (Ctrl-Z arrives as a key): leave the terminal as
// it was found while stopped, and take it over again when continued.
void OnSuspend(int) {
  const int saved = errno;
  const int count = gStepCount;
  for (int i = count - 1; i >= 0; --i) {
    if (gSteps[i].kind != Step::kSignals) Undo(gSteps[i]);
  }
  raise(SIGSTOP);
  for (int i = 0; i < count; ++i) Redo(gSteps[i]);
  gContinued = 1;
  gResized = 1;
  Wake();
  errno = saved;
}

// The process is dying: put the terminal back, then let the signal do what
// it would have done (SA_RESETHAND has restored its default already).
void OnFatal(int signal) {
  RunUndoSteps();
  raise(signal);
}

}  // namespace

void PushWriteStep(int fd, const char* undo, const char* redo) {
  Step step{};
  step.kind = Step::kWrite;
  step.fd = fd;
  step.undo = undo;
  step.redo = redo;
  Push(step);
}

void PushTermiosStep(int fd, const termios& saved, const termios& changed) {
  Step step{};
  step.kind = Step::kTermios;
  step.fd = fd;
  step.saved = saved;
  step.changed = changed;
  Push(step);
}

void RunUndoSteps() {
  // Each step is taken off the stack before it runs, so that a signal that
  // comes in the middle does not run it again.
  while (gStepCount > 0) {
    const int i = gStepCount - 1;
    gStepCount = i;
    Undo(gSteps[i]);
  }
}

int UndoStepCount() { return gStepCount; }

bool InstallSignalHandlers(std::string& error) {
  if (pipe(gWakePipe) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  for (int fd : gWakePipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  gTermination = 0;
  gResized = 0;
  gContinued = 0;
  for (int i = 0; i < kCaughtCount; ++i) {
    const int signal = kCaught[i];
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    switch (signal) {
      case SIGINT:
      case SIGTERM:
      case SIGHUP:
        action.sa_handler = OnTermination;
        break;
      case SIGWINCH:
        action.sa_handler = OnResize;
        break;
      case SIGTSTP:
        action.sa_handler = OnSuspend;
        break;
      case SIGCONT:
        action.sa_handler = OnContinue;
        break;
      default:
        action.sa_handler = OnFatal;
        action.sa_flags |= SA_RESETHAND;
        break;
    }
    sigaction(signal, &action, &gOldActions[i]);
  }
  Step step{};
  step.kind = Step::kSignals;
  Push(step);
  return true;
}

int SignalWakeDescriptor() { return gWakePipe[0]; }

void DrainSignalWake() {
  if (gWakePipe[0] < 0 || gWakePending == 0) return;
  gWakePending = 0;
  char buffer[64];
  while (read(gWakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

int TakeTerminationSignal() {
  const int signal = gTermination;
  gTermination = 0;
  return signal;
}

bool TakeResize() {
  const bool resized = gResized != 0;
  gResized = 0;
  return resized;
}

bool TakeContinued() {
  const bool continued = gContinued != 0;
  gContinued = 0;
  return continued;
}
