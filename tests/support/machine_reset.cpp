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
};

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
    return taken;
  }();
  return start;
}

}  // namespace

void ResetProcess() {
  const ProcessStart& start = Start();
  if (!start.directory.empty() && chdir(start.directory.c_str()) != 0) {
    ADD_FAILURE() << "cannot return to " << start.directory;
  }
  if (Environment() != start.environment) {
    clearenv();
    for (const auto& [name, value] : start.environment) setenv(name.c_str(), value.c_str(), 1);
  }
  sigprocmask(SIG_SETMASK, &start.signalMask, nullptr);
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
