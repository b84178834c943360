// A child program on a pseudo-terminal of its own: started by its path
// (never through a shell, never looked up on a search path), in a session
// of its own with the pseudo-terminal as its controlling terminal, with the
// program's environment and the signal dispositions the program was
// started with. A failed start is reported through a close-on-exec pipe,
// so that "could not run" and "ran and failed" are never confused.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <sys/ioctl.h>

#include <chrono>

#include "platform/machine/host.h"

class ChildProcess {
 public:
  ChildProcess() = default;
  // A child still running when its object goes is hung up and waited for.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `command` on a new pseudo-terminal with the terminal settings
  // `mode` and the size `size`. Returns 0 once the program runs, or the
  // code of the failure (platform/machine/exec_error.h); nothing is left running
  // then.
  int Start(const ChildCommand& command, const termios& mode, const winsize& size);

  // The terminal side the relay reads and writes (non-blocking); -1 once closed.
  int master() const { return master_; }
  void CloseMaster();
  pid_t pid() const { return pid_; }

  // Whether the child has ended, without waiting. Its end is not collected
  // yet, so that its pid, and so its process group's, cannot be taken by
  // another process meanwhile. A stopped child is continued at once:
  // nothing above it could continue it later, and the user's keys would go
  // to a program that reads none.
  bool Ended();
  // Collects the end of a child that has ended, after a hang-up to what is
  // left of its session.
  void Collect();
  // Ends the child's session: a hang-up (and a continue) to every process
  // of it, a wait of at most `grace` for them to end, then a kill of what
  // is left. Collects the end.
  void HangUp(std::chrono::milliseconds grace);
  // The exit status as waitpid gave it (valid once collected).
  int status() const { return status_; }
  bool collected() const { return collected_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool collected_ = true;
  int status_ = 0;
};
