// The interpreter's own speed: a piece of art from memory into the screen
// model with no pacing, one AnsiRun at a time as the display loop calls
// it. Three kinds of art, each made here or read from the samples:
//  - generated: colour runs of block glyphs, cursor moves and saves,
//    cleared line ends and CR LF lines;
//  - real-shaped: what drawn art files hold in the main: short runs of
//    shade glyphs between full colour sequences, gaps made of cursor moves,
//    rows that fill all 80 columns and wrap, blank lines, hundreds of rows
//    that scroll;
//  - samples: the pictures in samples/ one after another.
// With libvterm installed the same bytes also go through a libvterm screen
// of 80 x 25, printed on the row beside ours. The limit beside each kind is
// the store loop: every byte of the art stored with an attribute into the
// next cell of an 80 x 25 cell array (4000 bytes), with no reading of it at
// all; the interpreter and the loop take turns in one benchmark, and the
// row gives the medians of both and the interpreter's share of the loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"
#include "ansi/ansi_step.h"
#include "platform/machine/console.h"
#include "platform/machine/host.h"
#include "platform/machine/scripted_host.h"

#ifdef ANSISCOPE_HAVE_VTERM
#include <vterm.h>
#endif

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

// Rows as drawing programs save them: every colour change written out in
// full, runs of one to a few glyphs, spaces saved as cursor moves, some rows
// exactly 80 columns wide with no line end (the next row follows by the
// wrap), letters of a logo, blank lines between parts of the picture.
std::string RealShapedArt() {
  std::mt19937 random(1996);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  static const char kShades[] = "\xb0\xb1\xb2\xdb\xdc\xdf\xdd\xde\xfe\xfa";
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,:-";
  std::string art = "\x1b[0m\x1b[2J";
  while (art.size() < kArtBytes) {
    if (pick(12) == 0) {
      art += "\r\n";
      continue;
    }
    const bool wraps = pick(3) == 0;
    const int width = wraps ? 80 : 40 + pick(40);
    int column = 0;
    while (column < width) {
      const int left = width - column;
      switch (pick(12)) {
        case 0:
          art += "\x1b[0;" + std::to_string(pick(2)) + ";" + std::to_string(30 + pick(8)) + ";" +
                 std::to_string(40 + pick(8)) + "m";
          break;
        case 1:
        case 2: art += "\x1b[" + std::to_string(pick(2)) + ";" + std::to_string(30 + pick(8)) + "m"; break;
        case 3: art += "\x1b[" + std::to_string(30 + pick(8)) + "m"; break;
        case 4: art += "\x1b[" + std::to_string(40 + pick(8)) + "m"; break;
        case 5: {
          const int by = std::min(left, 1 + pick(20));
          if (by == left) {
            art.append(static_cast<std::size_t>(by), ' ');
          } else {
            art += "\x1b[" + std::to_string(by) + "C";
          }
          column += by;
          break;
        }
        case 6: {
          const int run = std::min(left, 2 + pick(8));
          for (int i = 0; i < run; ++i) art += kLetters[pick(sizeof kLetters - 1)];
          column += run;
          break;
        }
        default: {
          const int run = std::min(left, 1 + pick(4));
          art.append(static_cast<std::size_t>(run), kShades[pick(sizeof kShades - 1)]);
          column += run;
          break;
        }
      }
    }
    if (!wraps) art += "\r\n";
  }
  art += "\x1b[0m\r\n";
  return art;
}

// The pictures of samples/ (tunes left out: they would only measure the
// music), each up to its Ctrl-Z, one after another up to the size of the
// others.
std::string SampleArt() {
  std::string pictures;
  const std::filesystem::path folder = ANSISCOPE_SAMPLES_DIR;
  for (const char* name : {"welcome.ans", "skyline.ans", "scroller.ans", "tall50.ans", "small40.ans"}) {
    std::ifstream in(folder / name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes = bytes.substr(0, bytes.find('\x1a'));
    pictures += bytes + "\x1b[0m\x1b[=3h";
  }
  if (pictures.size() < 100) return {};
  std::string art;
  while (art.size() < kArtBytes) art += pictures;
  return art;
}

const std::string& Art(int kind) {
  static const std::string kinds[] = {TypicalArt(), RealShapedArt(), SampleArt()};
  return kinds[kind];
}

using Clock = std::chrono::steady_clock;

double InterpreterSeconds(const std::string& art) {
  const auto start = Clock::now();
  AnsiReader file;
  file.OpenMemory(art);
  AnsiState ansi;
  ansi.PrintDelay = 0;
  while (!AnsiRun(file, ansi)) {
  }
  benchmark::DoNotOptimize(Screen().cells.data());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The least work that puts every byte into a cell: a store of the byte and
// of its attribute, the next cell, back to the first after the last.
double StoreLoopSeconds(const std::string& art) {
  static std::array<std::uint8_t, 2 * 80 * 25> cells;
  const auto start = Clock::now();
  std::size_t at = 0;
  for (const char c : art) {
    cells[at] = static_cast<std::uint8_t>(c);
    cells[at + 1] = 7;
    at += 2;
    if (at == cells.size()) at = 0;
  }
  benchmark::DoNotOptimize(cells.data());
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Ours(benchmark::State& state) {
  const std::string& art = Art(static_cast<int>(state.range(0)));
  if (art.empty()) {
    state.SkipWithError("samples/ not found");
    return;
  }
  ScriptedHost host;
  InstallHost(&host);
  StartConsole();
  std::vector<double> ours, loop;
  for (auto _ : state) {
    const double seconds = InterpreterSeconds(art);
    ours.push_back(seconds);
    loop.push_back(StoreLoopSeconds(art));
    state.SetIterationTime(seconds);
  }
  const double megabytes = static_cast<double>(art.size()) / 1e6;
  state.counters["ours_MBps"] = megabytes / Median(ours);
  state.counters["store_loop_MBps"] = megabytes / Median(loop);
  state.counters["of_store_loop"] = Median(loop) / Median(ours);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * art.size()));
  InstallHost(nullptr);
}

#ifdef ANSISCOPE_HAVE_VTERM
// libvterm with its screen layer, eight-bit input (no UTF-8), the same
// bytes in one write.
void Libvterm(benchmark::State& state) {
  const std::string& art = Art(static_cast<int>(state.range(0)));
  if (art.empty()) {
    state.SkipWithError("samples/ not found");
    return;
  }
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  for (auto _ : state) {
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, art.data(), art.size());
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
    benchmark::DoNotOptimize(cell);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * art.size()));
  vterm_free(vt);
}
#endif

// Ours and libvterm on each kind of art, one row beside the other.
#ifdef ANSISCOPE_HAVE_VTERM
#define ANSISCOPE_PEER(kind) BENCHMARK(Libvterm)->Name("Libvterm/art:" #kind)->Arg(kind)->Unit(benchmark::kMillisecond)
#else
#define ANSISCOPE_PEER(kind) static_assert(true)
#endif
#define ANSISCOPE_OURS(kind, name) \
  BENCHMARK(Ours)->Name("Ours/art:" #kind " " name)->Arg(kind)->UseManualTime()->Unit(benchmark::kMillisecond)
ANSISCOPE_OURS(0, "generated");
ANSISCOPE_PEER(0);
ANSISCOPE_OURS(1, "real-shaped");
ANSISCOPE_PEER(1);
ANSISCOPE_OURS(2, "samples");
ANSISCOPE_PEER(2);

}  // namespace

BENCHMARK_MAIN();
