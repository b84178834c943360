#include "support/machine_reset.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "mouse/mouse.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_mixer.h"
#include "platform/machine/console.h"
#include "platform/machine/folder.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/scripted_host.h"
#include "saver/screen_saver.h"
#include "screens/draw_screen.h"
#include "shell/program.h"
#include "state/file_table.h"
#include "state/program_settings.h"

extern char** environ;

namespace {

// What the process had when the first test began: the later resets return
// to it.
struct ProcessStart {
  std::string directory;
  std::map<std::string, std::string> environment;
  sigset_t signalMask;
  // Indexed by signal number; SIGKILL's and SIGSTOP's are never read.
  struct sigaction dispositions[NSIG];
};

// The signals whose disposition a process may change.
bool Catchable(int number) {
  if (number == SIGKILL || number == SIGSTOP) return false;
  struct sigaction now;
  return sigaction(number, nullptr, &now) == 0;
}

bool SameDisposition(const struct sigaction& a, const struct sigaction& b) {
  if (a.sa_flags != b.sa_flags) return false;
  return (a.sa_flags & SA_SIGINFO) != 0 ? a.sa_sigaction == b.sa_sigaction : a.sa_handler == b.sa_handler;
}

std::map<std::string, std::string> Environment() {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals == nullptr) continue;
    variables.emplace(std::string(*entry, static_cast<std::size_t>(equals - *entry)), std::string(equals + 1));
  }
  return variables;
}

const ProcessStart& Start() {
  static const ProcessStart start = [] {
    ProcessStart taken;
    char path[PATH_MAX];
    if (getcwd(path, sizeof path) != nullptr) taken.directory = path;
    taken.environment = Environment();
    sigprocmask(SIG_SETMASK, nullptr, &taken.signalMask);
    for (int number = 1; number < NSIG; ++number) {
      if (Catchable(number)) sigaction(number, nullptr, &taken.dispositions[number]);
    }
    return taken;
  }();
  return start;
}

}  // namespace

void ResetProcess() {
  const ProcessStart& start = Start();
  // Entering the directory also leaves a folder inside an archive.
  if (!start.directory.empty() && EnterFolder(start.directory) != 0) {
    ADD_FAILURE() << "cannot return to " << start.directory;
  }
  if (Environment() != start.environment) {
    clearenv();
    for (const auto& [name, value] : start.environment) setenv(name.c_str(), value.c_str(), 1);
  }
  sigprocmask(SIG_SETMASK, &start.signalMask, nullptr);
  // A test that caught or ignored a signal, or a program's start-up that
  // did and was never shut down, leaves it so for every later test.
  for (int number = 1; number < NSIG; ++number) {
    if (!Catchable(number)) continue;
    struct sigaction now;
    sigaction(number, nullptr, &now);
    if (!SameDisposition(now, start.dispositions[number])) sigaction(number, &start.dispositions[number], nullptr);
  }
}

void StartFromDefaultSignals() {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int number = 1; number < NSIG; ++number) {
    if (!Catchable(number)) continue;
    struct sigaction now;
    sigaction(number, nullptr, &now);
    if ((now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN) signal(number, SIG_DFL);
  }
}

void ResetMachine(Host* host) {
  // The start-up's own shut-down first, while the settings still say where
  // it started and the host it ran on is still there.
  ShutDownQuietly();

  if (AudioIsOpen()) CloseAudio();
  SpeakerVoiceChange(0, TimePoint{});
  ResetSpeakerVoice();

  if (Settings.FileTable != nullptr) FreeFileTable(Settings.FileTable);
  ResetProgramSettings();
  StartMouseInterface();
  MouseDriver() = MouseDriverState{};
  ResetSaverLogo();
  ResetScreenSaver();

  // The console and the pump start on a host of their own, so that nothing
  // of the last test's host is kept, then again on the test's host so that
  // their clocks are that host's.
  gScreenGeneration = 0;
  gConsoleActivity = 0;
  ScriptedHost blank;
  InstallHost(&blank);
  StartConsole();
  InstallHost(host);
  if (host != nullptr) StartConsole();
}
