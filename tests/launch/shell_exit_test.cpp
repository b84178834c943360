// EXIT, as the shell screen says, ends the real command interpreter as
// `exit` does, in each shell this machine has, and the user's own start-up
// files are still read: the command the program starts is run for real on
// a pseudo-terminal, typed into at its prompt (which the user's file sets).
// The variables the start-up borrows (ENV, ZDOTDIR) are the user's again
// at the prompt, and none of the environment can make the shell read a
// file the user's own start-up would not.
#include <pty.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "launch/launch_test_support.h"
#include "platform/machine/run_program.h"

extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;

// The variables a case sets, put back as they were afterwards.
class EnvironmentKept {
 public:
  EnvironmentKept() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  ~EnvironmentKept() {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  static constexpr const char* kNames[] = {"HOME",    "SHELL", "ENV", "ZDOTDIR", "ANSISCOPE_USER_ENV",
                                           "ANSISCOPE_USER_ZDOTDIR", "PS1"};

 private:
  std::vector<std::optional<std::string>> saved_;
};

std::string FoundShell(const char* name) {
  for (const char* folder : {"/bin/", "/usr/bin/"}) {
    const std::string path = std::string(folder) + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// What came of one run of the interpreter.
struct Session {
  std::string output;
  bool ended = false;  // within the deadline
  int status = 0;
};

// Reads the child's output until `until` follows `from` or ten seconds pass.
bool ReadUntil(int master, std::string& output, std::size_t from, const std::string& until) {
  const auto end = SteadyClock::now() + std::chrono::seconds(10);
  while (output.find(until, from) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()).count();
    if (left <= 0) return false;
    pollfd in{master, POLLIN, 0};
    if (poll(&in, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

constexpr const char* kPrompt = "ready> ";
constexpr const char* kAskVariables = "echo \"[${ENV-unset}|${ZDOTDIR-unset}]\"\n";

// Runs `command` on a pseudo-terminal as the program's child would run: at
// the first prompt asks for the borrowed variables, then types EXIT 7.
Session RunTyped(const ChildCommand& command, std::string& variables) {
  Session session;
  std::vector<char*> argv;
  for (const std::string& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    execve(command.path.c_str(), argv.data(), environ);
    _exit(127);
  }
  if (pid < 0) return session;
  std::string& out = session.output;
  if (ReadUntil(master, out, 0, kPrompt)) {
    const std::size_t asked = out.size();
    [[maybe_unused]] ssize_t n = write(master, kAskVariables, std::strlen(kAskVariables));
    if (ReadUntil(master, out, asked, kPrompt)) {
      // The answer is the first "[...]" after the echoed command (which
      // ends in '}]"') that is no part of an escape sequence.
      std::size_t answer = out.find("}]\"", asked);
      while (answer != std::string::npos && (out[answer] != '[' || out[answer - 1] == '\x1b')) {
        answer = out.find('[', answer + 1);
      }
      if (answer != std::string::npos) variables = out.substr(answer, out.find(']', answer) + 1 - answer);
    }
    n = write(master, "EXIT 7\n", 7);
  }
  const auto end = SteadyClock::now() + std::chrono::seconds(10);
  while (SteadyClock::now() < end) {
    if (waitpid(pid, &session.status, WNOHANG) == pid) {
      session.ended = true;
      break;
    }
    pollfd in{master, POLLIN, 0};
    if (poll(&in, 1, 20) > 0) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  if (!session.ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &session.status, 0);
  }
  close(master);
  return session;
}

struct ShellCase {
  const char* name;
  // Files of the user's home (relative path, text); "%H" in a text or in a
  // variable stands for the home folder.
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::pair<std::string, std::string>> variables;
  std::string expectVariables;  // what the prompt's echo shows, "%H" for the home
  bool readsUserFile = true;     // else the prompt comes from PS1
};

std::string WithHome(std::string text, const std::string& home) {
  for (std::size_t at; (at = text.find("%H")) != std::string::npos;) text.replace(at, 2, home);
  return text;
}

// The user's file that sets the prompt: seeing it proves the file was read.
constexpr const char* kUserFile = "PS1='ready> '\necho user-file-read\n";
// A file no user's start-up names: reading it would be the environment's doing.
constexpr const char* kStrangerFile = "echo stranger-file-read\n";

class ShellExitTest : public LaunchTest {
 protected:
  void RunCases(const char* shellName, const std::vector<ShellCase>& cases) {
    const std::string shell = FoundShell(shellName);
    if (shell.empty()) GTEST_SKIP() << shellName << " is not installed here";
    for (const ShellCase& c : cases) {
      SCOPED_TRACE(std::string(shellName) + ": " + c.name);
      const EnvironmentKept kept;
      const std::string home = scratch_.Path() + "/home-" + shellName + "-" + std::to_string(&c - cases.data());
      std::filesystem::create_directories(home);
      for (const auto& [path, text] : c.files) {
        std::filesystem::create_directories(std::filesystem::path(home + "/" + path).parent_path());
        std::ofstream(home + "/" + path) << WithHome(text, home);
      }
      setenv("HOME", home.c_str(), 1);
      setenv("SHELL", shell.c_str(), 1);
      for (const auto& [name, value] : c.variables) setenv(name.c_str(), WithHome(value, home).c_str(), 1);
      Session session;
      std::string variables;
      host.childRunner = [&](const ChildCommand& command, const Frame&) {
        session = RunTyped(command, variables);
        return ChildResult{};
      };
      EXPECT_EQ(RunCommandInterpreter(), 0);
      EXPECT_TRUE(session.ended) << "typing EXIT did not end " << shell << " within 10 s; it showed:\n"
                                 << session.output;
      if (session.ended) {
        EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 7)
            << "EXIT 7 ended it with the status " << session.status;
      }
      EXPECT_EQ(session.output.find("user-file-read") != std::string::npos, c.readsUserFile)
          << "the user's own file read or not";
      EXPECT_EQ(session.output.find("stranger-file-read"), std::string::npos) << session.output;
      EXPECT_EQ(variables, WithHome(c.expectVariables, home)) << "the borrowed variables at the prompt";
    }
  }
};

TEST_F(ShellExitTest, Bash) {
  RunCases("bash", {
                       {"~/.bashrc", {{".bashrc", kUserFile}}, {}, "[unset|unset]"},
                       {"a stranger's hand-over variable is not read",
                        {{".bashrc", kUserFile}, {"stranger", kStrangerFile}},
                        {{"ANSISCOPE_USER_ENV", "%H/stranger"}},
                        "[unset|unset]"},
                   });
}

TEST_F(ShellExitTest, Dash) {
  RunCases("dash", {
                       {"the file ENV names", {{".shinit", kUserFile}}, {{"ENV", "%H/.shinit"}}, "[%H/.shinit|unset]"},
                       {"a stranger's hand-over variable is not read",
                        {{"stranger", kStrangerFile}},
                        {{"PS1", kPrompt}, {"ANSISCOPE_USER_ENV", "%H/stranger"}},
                        "[unset|unset]",
                        false},
                   });
}

TEST_F(ShellExitTest, Zsh) {
  RunCases("zsh", {
                      {"~/.zshrc", {{".zshrc", kUserFile}}, {}, "[unset|unset]"},
                      {"the ZDOTDIR of the environment",
                       {{".zshrc", kStrangerFile}, {"zdot/.zshrc", kUserFile}},
                       {{"ZDOTDIR", "%H/zdot"}},
                       "[unset|%H/zdot]"},
                      {"a ZDOTDIR that ~/.zshenv sets",
                       {{".zshenv", "ZDOTDIR=%H/config\n"}, {".zshrc", kStrangerFile}, {"config/.zshrc", kUserFile}},
                       {},
                       "[unset|%H/config]"},
                      {"a stranger's hand-over variable is not read",
                       {{".zshrc", kUserFile}, {"stranger/.zshrc", kStrangerFile}, {"stranger/.zshenv", kStrangerFile}},
                       {{"ANSISCOPE_USER_ZDOTDIR", "%H/stranger"}},
                       "[unset|unset]"},
                  });
}

}  // namespace
