// ansiscope: a viewer for ANSI art in the manner of a DOS text-screen utility.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/console.h"
#include "platform/terminal_host.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  (void)argv;
  if (argc > 1) {
    std::fputs("ansiscope takes no arguments: start it in the directory that holds your art.\n", stderr);
    return 2;
  }
  std::string error;
  std::unique_ptr<TerminalHost> host = TerminalHost::Open(error);
  if (!host) {
    std::fprintf(stderr, "ansiscope: %s\n", error.c_str());
    return 1;
  }
  InstallHost(host.get());
  // The menu does not wait for the sound system.
  OpenAudioInBackground();
  int exitCode = 0;
  std::string fatal;
  try {
    StartUp();
    MainLoop();
    ShutDown(0);
  } catch (const ProgramExit& exit) {
    exitCode = exit.code;
  } catch (const std::exception& e) {
    fatal = e.what();
    exitCode = 1;
  }
  ShutDownQuietly();
  const bool audioSettled = LeaveAudio();
  InstallHost(nullptr);
  host.reset();
  if (exitCode == 255) std::fputs("^C\n", stdout);
  if (!fatal.empty()) std::fprintf(stderr, "ansiscope: run-time error: %s\n", fatal.c_str());
  if (!audioSettled) {
    // The sound system is still being opened on its thread: the process
    // ends without the exit handlers that thread might still be using.
    std::fflush(nullptr);
    _exit(exitCode);
  }
  return exitCode;
}
