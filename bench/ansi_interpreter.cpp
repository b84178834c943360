// The interpreter's own speed: a piece of art from memory into the screen
// model with no pacing, one AnsiStep at a time as the display loop calls
// it. The art is made here: colour runs of block glyphs, cursor moves and
// saves, cleared line ends and CR LF lines, as drawn art files hold them.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"
#include "ansi/ansi_step.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/scripted_host.h"

namespace {

constexpr std::size_t kArtBytes = 1 << 20;

std::string TypicalArt() {
  std::mt19937 random(1994);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  static const char kGlyphs[] = "\xdb\xdb\xdb\xdc\xdf\xb0\xb1\xb2\xdd\xde  ";
  std::string art;
  while (art.size() < kArtBytes) {
    // One line of the picture: up to 80 columns in colour runs, with an
    // occasional move, ending in CR LF.
    int column = 0;
    while (column < 79) {
      switch (pick(10)) {
        case 0:
          art += "\x1b[" + std::to_string(pick(2)) + ";" + std::to_string(30 + pick(8)) + ";" +
                 std::to_string(40 + pick(8)) + "m";
          break;
        case 1: art += "\x1b[" + std::to_string(30 + pick(8)) + "m"; break;
        case 2: {
          const int by = 1 + pick(6);
          art += "\x1b[" + std::to_string(by) + "C";
          column += by;
          break;
        }
        default: {
          const int run = 1 + pick(12);
          art.append(static_cast<std::size_t>(run), kGlyphs[pick(sizeof kGlyphs - 1)]);
          column += run;
          break;
        }
      }
    }
    if (pick(8) == 0) art += "\x1b[K";
    if (pick(20) == 0) art += "\x1b[s\x1b[1;1H\x1b[1;37mTitle\x1b[u";
    art += "\r\n";
  }
  art += "\x1b[0m";
  return art;
}

void BM_AnsiInterpreter(benchmark::State& state) {
  const std::string art = TypicalArt();
  ScriptedHost host;
  InstallHost(&host);
  StartConsole();
  for (auto _ : state) {
    AnsiReader file;
    file.OpenMemory(art);
    AnsiState ansi;
    ansi.PrintDelay = 0;
    while (!AnsiStep(file, ansi)) {
    }
    benchmark::DoNotOptimize(Screen().cells.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * art.size()));
  InstallHost(nullptr);
}
BENCHMARK(BM_AnsiInterpreter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
