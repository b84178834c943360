// ansiscope: a viewer for ANSI art in the manner of a DOS text-screen utility.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/png_export.h"
#include "files/record_info.h"
#include "platform/audio/audio.h"
#include "platform/machine/console.h"
#include "platform/machine/folder.h"
#include "platform/terminal/terminal_host.h"
#include "platform/text/utf8.h"
#include "platform/window/window_host.h"
#include "shell/command_line.h"
#include "shell/display_flows.h"
#include "shell/program.h"

namespace {

// A line on standard error. Its text may hold a name, an argument or a
// library's message: nothing of it reaches the terminal as a control.
void Complain(const std::string& text) { std::fprintf(stderr, "ansiscope: %s\n", PrintableName(text).c_str()); }

}  // namespace

int main(int argc, char** argv) {
  NameTheDefaultTimeZone();
  // The PNG export needs no terminal and takes none: it is decided before
  // anything of the screen is touched.
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    if (std::string_view(argv[i]) == "--png") return RunPngExport({argv + 1, argv + argc});
  }
  std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  // "--window" first: the same program, in a window of its own.
  const bool window = !words.empty() && words.front() == "--window";
  if (window) words.erase(words.begin());
  const CommandLine line = ReadCommandLine(words);
  // What needs no terminal is done before the terminal is taken.
  switch (line.action) {
    case StartAction::Help:
      std::fputs(HelpText().c_str(), stdout);
      return 0;
    case StartAction::Version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case StartAction::Usage:
      Complain(line.error);
      return 2;
    case StartAction::Info: {
      std::string out, errors;
      const int status = RecordInfo(line.rest, out, errors);
      std::fputs(out.c_str(), stdout);
      std::fputs(errors.c_str(), stderr);
      return status;
    }
    case StartAction::Menu:
      break;
  }
  std::string error;
  StartPlace place;
  if (!line.path.empty() && (!FindStartPlace(line.path, place, error) || !EnterStartPlace(place, error))) {
    Complain(error);
    return 1;
  }
  std::unique_ptr<Host> host;
  if (window) {
    host = WindowHost::Open(error);
  } else {
    host = TerminalHost::Open(error);
  }
  if (!host) {
    Complain(error);
    return 1;
  }
  InstallHost(host.get());
  // The menu does not wait for the sound system; on a terminal it does not
  // wait for SDL to be loaded either, which the window has loaded already.
  if (window) {
    OpenAudioInBackground();
  } else {
    OpenAudioAfterFirstFrame();
  }
  int exitCode = 0;
  std::string fatal;
  try {
    StartUp();
    if (!place.file.empty()) StartOnFile(place.file, place.capture);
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
  if (!fatal.empty()) Complain("run-time error: " + fatal);
  if (!audioSettled) {
    // The sound system is still being opened on its thread: the process
    // ends without the exit handlers that thread might still be using.
    std::fflush(nullptr);
    _exit(exitCode);
  }
  return exitCode;
}
