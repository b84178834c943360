// How the command interpreter is started so that EXIT, as the shell screen
// says, ends it as `exit` does, while the user's own start-up files are
// still read. bash gets an rc file of ours by --rcfile, which reads
// ~/.bashrc and then defines EXIT (bash reads /etc/bash.bashrc before it
// as ever). zsh and the shells that read $ENV when interactive (sh, dash,
// ash, ksh, mksh) start themselves once more with ZDOTDIR or ENV pointing
// at files of ours, which read the user's own (the user's ZDOTDIR files,
// the file the user's ENV names) and then define EXIT; the variables are
// put back as the user had them before the user's files run, so that
// nothing of ours is handed on. Another shell starts as it is.
//
// The files are ours alone: made in a new directory that only the user can
// enter, fixed text that takes nothing from outside; their paths reach the
// shell as arguments, never as text of a command. The user's own values
// (ENV, ZDOTDIR) are handed over in variables that are cleared first, so
// that no variable of the environment can make the shell read a file that
// the user's own start-up would not.
#pragma once

#include <string>

#include "platform/machine/host.h"

class ShellStart {
 public:
  // `shell` is the interpreter's absolute path. When the files cannot be
  // made, the shell starts as it is.
  explicit ShellStart(const std::string& shell);
  // Removes the files.
  ~ShellStart();
  ShellStart(const ShellStart&) = delete;
  ShellStart& operator=(const ShellStart&) = delete;

  const ChildCommand& command() const { return command_; }

 private:
  bool WriteFile(const char* name, const char* text);

  std::string directory_;
  std::string files_[2];
  int fileCount_ = 0;
  ChildCommand command_;
};
