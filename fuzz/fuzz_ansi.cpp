// The interpreter on arbitrary files: the input is the whole ANSI file,
// shown without pacing. Besides the sanitizers' own checks, the cursor
// must be on the screen after every step, and the stream must end within
// one step more than it has bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"
#include "ansi/ansi_step.h"
#include "platform/machine/console.h"
#include "platform/machine/host.h"
#include "platform/machine/scripted_host.h"

namespace {

void Fail(const char* what, std::size_t step) {
  std::fprintf(stderr, "%s after step %zu (cursor %d,%d, screen %dx%d)\n", what, step, CursorColumn(), CursorRow(),
               ScreenColumns(), ScreenRows());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScriptedHost host;
  host.idleLimit = std::chrono::hours(24 * 365);
  InstallHost(&host);
  StartConsole();

  AnsiReader file;
  file.OpenMemory(std::string_view(reinterpret_cast<const char*>(data), size));
  AnsiState state;
  state.PrintDelay = 0;
  bool ended = false;
  std::size_t step = 0;
  while (!ended) {
    if (++step > size + 1) Fail("no end", step);
    ended = AnsiStep(file, state);
    if (CursorColumn() < 1 || CursorColumn() > ScreenColumns() || CursorRow() < 1 || CursorRow() > ScreenRows()) {
      Fail("cursor off the screen", step);
    }
    if (state.MusicText.size() > 255) Fail("music text too long", step);
  }

  InstallHost(nullptr);
  return 0;
}
