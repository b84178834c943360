#include "platform/machine/shell_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/machine/write_all.h"

namespace {

enum class ShellKind { kOther, kBash, kZsh, kEnvReading };

ShellKind KindOf(const std::string& shell) {
  const std::size_t slash = shell.rfind('/');
  const std::string_view name = std::string_view(shell).substr(slash == std::string::npos ? 0 : slash + 1);
  if (name == "bash") return ShellKind::kBash;
  if (name == "zsh") return ShellKind::kZsh;
  for (const char* reader : {"sh", "dash", "ash", "ksh", "mksh", "ksh93"}) {
    if (name == reader) return ShellKind::kEnvReading;
  }
  return ShellKind::kOther;
}

// The directory for the files: TMPDIR when it is an absolute path of plain
// characters (a shell expands the value of ENV), else /tmp.
std::string TemporaryRoot() {
  const char* root = std::getenv("TMPDIR");
  if (!root || root[0] != '/') return "/tmp";
  for (const char* c = root; *c; ++c) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                       std::strchr("/._-", *c) != nullptr;
    if (!plain) return "/tmp";
  }
  return root;
}

// EXIT ends the shell as `exit` does, also where the user's files made
// `exit` a function or EXIT an alias.
constexpr const char* kBashRc =
    "# The command interpreter of ansiscope: the user's own ~/.bashrc, then EXIT.\n"
    "if [ -r ~/.bashrc ]; then . ~/.bashrc; fi\n"
    "unalias EXIT 2>/dev/null\n"
    "EXIT() { builtin exit \"$@\"; }\n";

// Run as `SHELL -c WRAPPER SHELL FILE`: the shell starts itself again,
// interactive, with ENV naming our file and the user's ENV kept aside.
constexpr const char* kEnvWrapper =
    "unset ANSISCOPE_USER_ENV\n"
    "if [ -n \"${ENV+set}\" ]; then ANSISCOPE_USER_ENV=$ENV; export ANSISCOPE_USER_ENV; fi\n"
    "ENV=$1; export ENV\n"
    "exec \"$0\"\n";
constexpr const char* kEnvRc =
    "# The command interpreter of ansiscope: the file of the user's own ENV, then EXIT.\n"
    "if [ -n \"${ANSISCOPE_USER_ENV+set}\" ]; then ENV=$ANSISCOPE_USER_ENV; else unset ENV; fi\n"
    "unset ANSISCOPE_USER_ENV\n"
    "if [ -n \"${ENV-}\" ] && [ -r \"$ENV\" ]; then . \"$ENV\"; fi\n"
    "unalias EXIT 2>/dev/null\n"
    "EXIT() { command exit \"$@\"; }\n";

// Run as `zsh -f -c WRAPPER SHELL DIRECTORY`, the same with ZDOTDIR. The
// user's .zshenv runs with the user's ZDOTDIR and may change it (to where
// the user's other files are); ours then stays in place until our .zshrc,
// which puts the user's back and runs the user's .zshrc.
constexpr const char* kZshWrapper =
    "unset ANSISCOPE_USER_ZDOTDIR\n"
    "if [[ -n ${ZDOTDIR+set} ]]; then export ANSISCOPE_USER_ZDOTDIR=$ZDOTDIR; fi\n"
    "export ZDOTDIR=$1\n"
    "exec \"$0\"\n";
constexpr const char* kZshEnv =
    "# The command interpreter of ansiscope: the user's own .zshenv.\n"
    "ansiscope_zdotdir=$ZDOTDIR\n"
    "if (( ${+ANSISCOPE_USER_ZDOTDIR} )); then ZDOTDIR=$ANSISCOPE_USER_ZDOTDIR; else unset ZDOTDIR; fi\n"
    "[[ -r ${ZDOTDIR:-$HOME}/.zshenv ]] && source ${ZDOTDIR:-$HOME}/.zshenv\n"
    "if (( ${+ZDOTDIR} )); then ANSISCOPE_USER_ZDOTDIR=$ZDOTDIR; else unset ANSISCOPE_USER_ZDOTDIR; fi\n"
    "ZDOTDIR=$ansiscope_zdotdir\n"
    "unset ansiscope_zdotdir\n";
constexpr const char* kZshRc =
    "# The command interpreter of ansiscope: the user's own .zshrc, then EXIT.\n"
    "if (( ${+ANSISCOPE_USER_ZDOTDIR} )); then ZDOTDIR=$ANSISCOPE_USER_ZDOTDIR; else unset ZDOTDIR; fi\n"
    "unset ANSISCOPE_USER_ZDOTDIR\n"
    "[[ -r ${ZDOTDIR:-$HOME}/.zshrc ]] && source ${ZDOTDIR:-$HOME}/.zshrc\n"
    "unalias EXIT 2>/dev/null\n"
    "EXIT() { builtin exit \"$@\" }\n";

}  // namespace

ShellStart::ShellStart(const std::string& shell) : command_{shell, {shell}} {
  const ShellKind kind = KindOf(shell);
  if (kind == ShellKind::kOther) return;
  std::string pattern = TemporaryRoot() + "/ansiscope-shell.XXXXXX";
  if (!mkdtemp(pattern.data())) return;  // mode 0700, a name nobody had
  directory_ = pattern;
  switch (kind) {
    case ShellKind::kBash:
      if (WriteFile("bashrc", kBashRc)) command_.arguments = {shell, "--rcfile", files_[0]};
      break;
    case ShellKind::kEnvReading:
      if (WriteFile("env", kEnvRc)) command_.arguments = {shell, "-c", kEnvWrapper, shell, files_[0]};
      break;
    case ShellKind::kZsh:
      if (WriteFile(".zshenv", kZshEnv) && WriteFile(".zshrc", kZshRc)) {
        command_.arguments = {shell, "-f", "-c", kZshWrapper, shell, directory_};
      }
      break;
    case ShellKind::kOther:
      break;
  }
}

ShellStart::~ShellStart() {
  for (int i = 0; i < fileCount_; ++i) unlink(files_[i].c_str());
  if (!directory_.empty()) rmdir(directory_.c_str());
}

bool ShellStart::WriteFile(const char* name, const char* text) {
  const std::string path = directory_ + "/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  files_[fileCount_++] = path;
  const bool written = WriteAll(fd, text, std::strlen(text)) == 0;
  return close(fd) == 0 && written;
}
