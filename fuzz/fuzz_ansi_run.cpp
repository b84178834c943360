// The display's reading (AnsiRun) against the plain one (AnsiStep) on
// arbitrary files without pacing: both must leave the same cells in the
// whole memory, the same cursor, window, mode and colours, and the same
// interpreter memory. (Reads of every size are the unit tests' part.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"
#include "ansi/ansi_step.h"
#include "platform/machine/console.h"
#include "platform/machine/host.h"
#include "platform/machine/scripted_host.h"

namespace {

struct Result {
  ScreenModel screen;
  AnsiState state;
};

template <class Step>
Result Read(std::string_view bytes, Step step) {
  ScriptedHost host;
  host.idleLimit = std::chrono::hours(24 * 365);
  InstallHost(&host);
  StartConsole();
  Result result;
  AnsiReader file;
  file.OpenMemory(bytes);
  std::size_t steps = 0;
  while (!step(file, result.state)) {
    if (++steps > bytes.size() + 1) {
      std::fprintf(stderr, "no end\n");
      std::abort();
    }
  }
  result.screen = Screen();
  InstallHost(nullptr);
  return result;
}

bool Same(const Result& a, const Result& b) {
  const ScreenModel& x = a.screen;
  const ScreenModel& y = b.screen;
  return std::memcmp(x.cells.data(), y.cells.data(), x.cells.size()) == 0 && x.mode.number == y.mode.number &&
         x.windowLeft == y.windowLeft && x.windowTop == y.windowTop && x.windowRight == y.windowRight &&
         x.windowBottom == y.windowBottom && x.cursorColumn == y.cursorColumn && x.cursorRow == y.cursorRow &&
         x.attribute == y.attribute && a.state.AttrFlag == b.state.AttrFlag && a.state.ForeCode == b.state.ForeCode &&
         a.state.BackCode == b.state.BackCode && a.state.SavedColumn == b.state.SavedColumn &&
         a.state.SavedRow == b.state.SavedRow && a.state.PrintCount == b.state.PrintCount &&
         a.state.MusicText == b.state.MusicText;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Result plain = Read(bytes, [](AnsiReader& file, AnsiState& state) { return AnsiStep(file, state); });
  const Result fast = Read(bytes, [](AnsiReader& file, AnsiState& state) { return AnsiRun(file, state); });
  if (!Same(plain, fast)) {
    std::fprintf(stderr, "the display's reading and the plain one differ\n");
    std::abort();
  }
  return 0;
}
