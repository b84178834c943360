// The display's reading (AnsiRun) against the plain one (AnsiStep) on
// arbitrary files without pacing: both must leave the same cells in the
// whole memory, the same cursor, window, mode and colours, and the same
// interpreter memory. (Reads of every size are the unit tests' part.)
// The mutator puts in whole sequences of the shapes the interpreter
// branches on, the private-mode ones among them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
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

// The fuzzer's own mutations, and now and then a sequence of a shape that
// a byte-wise search rarely finds whole put in at a random place: a colour
// or position sequence, a private-mode one (ended by its final byte, or
// cut short by a control, a high byte or a line end), a tune.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
  static constexpr std::string_view kPieces[] = {
      "\x1b[?7h", "\x1b[?33h", "\x1b[?1049l", "\x1b[>1;2c", "\x1b[<5m", "\x1b[?1 $p", "\x1b[?25",
      "\x1b[?1\x07", "\x1b[?7\r\n", "\x1b[?7\n", "\x1b[>\xdb", "\x1b[?12\x1b[", "\x1b[0;1;33;44m",
      "\x1b[10;20H", "\x1b[=13h", "\x1b[MFT120L8C\x0e",
  };
  size = LLVMFuzzerMutate(data, size, maxSize);
  if (seed % 4 != 0) return size;
  const std::string_view piece = kPieces[(seed / 4) % std::size(kPieces)];
  if (size + piece.size() > maxSize) return size;
  const std::size_t at = size == 0 ? 0 : (seed / 64) % (size + 1);
  std::memmove(data + at + piece.size(), data + at, size - at);
  std::memcpy(data + at, piece.data(), piece.size());
  return size + piece.size();
}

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
