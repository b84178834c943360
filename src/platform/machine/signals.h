// The process signals that the terminal host answers, and the undo steps
// of its terminal set-up. Handlers only set flags and wake the host's
// poll through a self-pipe; the host turns the flags into input events.
// The undo steps are plain data run with async-signal-safe calls, so a
// fatal signal can put the terminal back before the process dies.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string>

// One step of the set-up and how to take it back. `undo` and `redo` are
// byte strings with static storage (a redo of nullptr writes nothing).
void PushWriteStep(int fd, const char* undo, const char* redo);
void PushTermiosStep(int fd, const termios& saved, const termios& changed);
// Runs every step still on the stack, last first; each runs once. Safe in
// a signal handler and when nothing is on the stack.
void RunUndoSteps();
int UndoStepCount();

// Installs the handlers: SIGINT, SIGTERM and SIGHUP set the termination
// flag; SIGWINCH the resize flag; SIGTSTP puts the terminal back, stops,
// and takes it over again when continued; SIGSEGV, SIGABRT, SIGBUS, SIGFPE
// and SIGILL, and every other signal whose default action would end the
// process (SIGQUIT, SIGUSR1, SIGALRM, the real-time signals, ...) while
// that default is in place, put the terminal back and end the process as
// the signal would. SIGPIPE is ignored: a write to a terminal that has gone
// away fails instead. The handlers run on the process's first thread.
// Puts the old handlers back as the first undo step pushed.
bool InstallSignalHandlers(std::string& error);

// While one lives, the calling thread holds back the signals whose
// handlers write to the terminal (the suspend and the ending signals), so
// that their bytes come before or after a frame, never inside it.
class SignalShield {
 public:
  SignalShield();
  ~SignalShield();
  SignalShield(const SignalShield&) = delete;
  SignalShield& operator=(const SignalShield&) = delete;

 private:
  sigset_t saved_;
};

// The suspend character read from the terminal (Ctrl-Z, which raw mode
// delivers as a byte): the program stops as it would by the terminal's own
// suspend, the terminal put back while it is stopped and taken over again
// when it is continued. Where no shell with job control could continue it
// (its process group is orphaned), the kernel would discard that stop, and
// so does this: nothing happens, and it returns false.
bool SuspendFromTheKeyboard();
// Whether the calling process's group is orphaned: no member of it has its
// parent in another group of the same session (the one a job-control shell
// would be in).
bool ProcessGroupOrphaned();

// In a child between fork and exec: puts back the actions that the program
// found for the signals it took over, so that the child starts with them
// (an exec keeps an ignored signal ignored). Async-signal-safe.
void RestoreSignalsForChild();

// The read end of the self-pipe, to poll beside the terminal.
int SignalWakeDescriptor();
void DrainSignalWake();

// The termination signal that came in (SIGINT, SIGTERM or SIGHUP), or 0;
// taking it clears it. A second one that comes before the first was taken
// means the program is not listening: the handler then puts the terminal
// back and ends the process at once.
int TakeTerminationSignal();
// Whether the terminal's size may have changed, or the process was
// continued after a stop (the screen must be drawn anew); taking clears.
bool TakeResize();
bool TakeContinued();
