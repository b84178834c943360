#include "platform/machine/signals.h"

#include "platform/machine/process_table.h"
#include "platform/machine/write_all.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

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

// What a caught signal does. The termination signals, the resize, the
// suspend and the continue keep the program running; every other signal
// whose default action ends the process ends it here too, after the
// terminal is put back.
enum class Role { kNone, kTermination, kResize, kSuspend, kContinue, kFault, kEnding, kIgnored };

// The faults come from the instruction that a thread ran, or from abort():
// they are handled on the thread that caused them and never held back.
constexpr int kFaults[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Sent from outside (or by a timer, or by a limit) and fatal by default:
// taken over only where the default action is still in place, so that a
// signal the program was started with ignored stays ignored and a
// library's own handler stays its own.
constexpr int kEndings[] = {SIGQUIT, SIGTRAP, SIGSYS, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGIO
                            SIGIO,
#endif
#ifdef SIGPWR
                            SIGPWR,
#endif
#ifdef SIGSTKFLT
                            SIGSTKFLT,
#endif
};

struct Caught {
  int signal;
  Role role;
  struct sigaction old;
};
// Every signal number at most once: NSIG entries are always enough.
std::array<Caught, NSIG> gCaught;
int gCaughtCount = 0;
// The signals whose handlers write to the terminal, held back while a
// frame is written (see SignalShield).
sigset_t gShielded;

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
  for (int i = 0; i < gCaughtCount; ++i) sigaction(gCaught[i].signal, &gCaught[i].old, nullptr);
  gCaughtCount = 0;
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

void OnResize() {
  gResized = 1;
  Wake();
}

void OnContinue() {
  gContinued = 1;
  gResized = 1;
  Wake();
}

// Suspended from outside (Ctrl-Z arrives as a key): leave the terminal as
// it was found while stopped, and take it over again when continued.
void OnSuspend() {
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
// it would have done. A fault's SA_RESETHAND has put back the action from
// before (the default, or a sanitizer's report); an ending signal gets the
// default here. Raised inside its own handler the signal waits until the
// handler returns, and then ends the process with its own exit status.
void OnFatal(int signal, Role role) {
  RunUndoSteps();
  if (role == Role::kEnding) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
  }
  raise(signal);
}

Role RoleOf(int signal) {
  for (int i = 0; i < gCaughtCount; ++i) {
    if (gCaught[i].signal == signal) return gCaught[i].role;
  }
  return Role::kNone;
}

// The terminal host runs on the process's first thread, which is the one
// that holds these signals back while it writes a frame. A signal sent to
// the process can land on any other thread (the audio library has some):
// it is passed on to the first thread, where it waits for the frame's end.
bool OnFirstThread() { return syscall(SYS_gettid) == getpid(); }

void OnSignal(int signal) {
  const Role role = RoleOf(signal);
  if (role != Role::kFault && !OnFirstThread()) {
    const int saved = errno;
    syscall(SYS_tgkill, getpid(), getpid(), signal);
    errno = saved;
    return;
  }
  switch (role) {
    case Role::kTermination:
      OnTermination(signal);
      break;
    case Role::kResize:
      OnResize();
      break;
    case Role::kSuspend:
      OnSuspend();
      break;
    case Role::kContinue:
      OnContinue();
      break;
    case Role::kFault:
    case Role::kEnding:
      OnFatal(signal, role);
      break;
    case Role::kNone:
    case Role::kIgnored:
      break;
  }
}

bool Catch(int signal, Role role) {
  if (gCaughtCount >= static_cast<int>(gCaught.size()) || RoleOf(signal) != Role::kNone) return false;
  struct sigaction old {};
  if (sigaction(signal, nullptr, &old) != 0) return false;
  if (role == Role::kEnding && (old.sa_flags & SA_SIGINFO || old.sa_handler != SIG_DFL)) return false;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (role == Role::kIgnored) {
    action.sa_handler = SIG_IGN;
  } else {
    action.sa_handler = OnSignal;
  }
  if (role == Role::kFault) action.sa_flags |= SA_RESETHAND;
  // Listed before it is installed, so that the handler finds its role.
  gCaught[gCaughtCount] = Caught{signal, role, old};
  gCaughtCount = gCaughtCount + 1;
  if (sigaction(signal, &action, nullptr) != 0) {
    gCaughtCount = gCaughtCount - 1;
    return false;
  }
  return true;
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
  gCaughtCount = 0;
  sigemptyset(&gShielded);
  Catch(SIGINT, Role::kTermination);
  Catch(SIGTERM, Role::kTermination);
  Catch(SIGHUP, Role::kTermination);
  Catch(SIGWINCH, Role::kResize);
  Catch(SIGTSTP, Role::kSuspend);
  Catch(SIGCONT, Role::kContinue);
  for (int signal : kFaults) Catch(signal, Role::kFault);
  for (int signal : kEndings) Catch(signal, Role::kEnding);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Catch(signal, Role::kEnding);
  // A terminal that has gone away fails the write instead: the host sees
  // the error and ends the program.
  if (struct sigaction old {}; sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
    Catch(SIGPIPE, Role::kIgnored);
  }
  // Held back while a frame is written: the suspend, whose restore bytes
  // would cut a frame in two (its rest, sent after the continue, would
  // start in the middle of a sequence), and the ending signals, whose
  // restore bytes then start where a frame ends. Not the termination signals: a second one must end a
  // program whose terminal takes nothing more at once. Not SIGTTIN or
  // SIGTTOU, which stop without writing; held back, SIGTTOU would let a
  // program in the background draw over the shell under "stty tostop".
  for (int i = 0; i < gCaughtCount; ++i) {
    if (gCaught[i].role == Role::kSuspend || gCaught[i].role == Role::kEnding) sigaddset(&gShielded, gCaught[i].signal);
  }
  Step step{};
  step.kind = Step::kSignals;
  Push(step);
  return true;
}

bool ProcessGroupOrphaned() {
  const pid_t group = getpgrp();
  const pid_t session = getsid(0);
  std::vector<ProcessEntry> processes;
  if (!ReadProcessTable(&processes)) {
    return getpgid(getppid()) == group || getsid(getppid()) != session;  // only the parent can be asked
  }
  for (const ProcessEntry& member : processes) {
    if (member.group != group || member.parent <= 0) continue;
    const pid_t parentGroup = getpgid(member.parent);
    if (parentGroup >= 0 && parentGroup != group && getsid(member.parent) == session) return false;
  }
  return true;
}

bool SuspendFromTheKeyboard() {
  if (ProcessGroupOrphaned()) return false;
  // To the whole process group, as the terminal sends it: a job may hold
  // more than this process (a script that started it, say). The first
  // thread, this one, takes it before the call returns; its handler puts
  // the terminal back, stops, and takes the terminal over again once
  // continued.
  kill(0, SIGTSTP);
  return true;
}

void RestoreSignalsForChild() { RestoreHandlers(); }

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

SignalShield::SignalShield() { pthread_sigmask(SIG_BLOCK, &gShielded, &saved_); }

SignalShield::~SignalShield() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
