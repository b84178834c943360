// ansiscope: a viewer for ANSI art in the manner of a DOS text-screen utility.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/png_export.h"
#include "platform/audio.h"
#include "platform/console.h"
#include "platform/terminal_host.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  // The PNG export needs no terminal and takes none: it is decided before
  // anything of the screen is touched.
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    if (std::string_view(argv[i]) == "--png") return RunPngExport({argv + 1, argv + argc});
  }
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
  OpenAudio();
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
  CloseAudio();
  InstallHost(nullptr);
  host.reset();
  if (exitCode == 255) std::fputs("^C\n", stdout);
  if (!fatal.empty()) std::fprintf(stderr, "ansiscope: run-time error: %s\n", fatal.c_str());
  return exitCode;
}
