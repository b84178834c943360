// What the renderer sends: bytes and time for a frame in which every cell
// changed, and for a frame in which one cell changed, in each colour depth.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "platform/vt/renderer.h"

namespace {

// Times the renderer on made-up screens and, for the two cases where cells change, reports the
// mean bytes put out per frame. Each benchmark renders one frame before its timed loop, so the
// loop measures updates against a known previous screen and not the first drawing. Fixed seeds
// give the same screens on every run, and each frame is passed the same time, so the clock never
// advances between frames.
const TimePoint kStart{std::chrono::seconds(100)};

// Two screens that differ in every cell: random art-like glyphs and colours.
ScreenModel RandomScreen(unsigned seed, int mode) {
  std::mt19937 random(seed);
  ScreenModel screen;
  screen.mode = TextModeFor(mode);
  const int cells = screen.mode.columns * screen.mode.rows;
  for (int i = 0; i < cells; ++i) {
    // Characters fall in 0xB0 to 0xDF; the attributes below stay under 128, so bit 7 is never set.
    screen.cells[2 * i] = static_cast<std::uint8_t>(0xB0 + random() % 48);
    screen.cells[2 * i + 1] = static_cast<std::uint8_t>(random() % 128);
  }
  screen.cursorStart = screen.cursorEnd = 32;
  return screen;
}

void FullScreenChange(benchmark::State& state) {
  const auto depth = static_cast<ColourDepth>(state.range(0));
  const int mode = static_cast<int>(state.range(1));
  ScreenModel screens[2] = {RandomScreen(1, mode), RandomScreen(2, mode)};
  // Make sure that every cell differs between the two.
  for (int i = 0; i < screens[0].mode.columns * screens[0].mode.rows; ++i) {
    // Flipping bit 0 is enough to differ and keeps the character in range: 0xB0 becomes 0xB1, 0xDF
    // becomes 0xDE.
    if (screens[1].cells[2 * i] == screens[0].cells[2 * i]) screens[1].cells[2 * i] ^= 1;
  }
  Renderer renderer(depth, 80, 50);
  std::string out;
  renderer.Render(Frame{screens[0], false, 1, 1}, kStart, out);
  std::size_t bytes = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    out.clear();
    // The count goes up before it picks the screen, so the first timed frame is screens[1], after
    // screens[0] was drawn above; from there the two alternate.
    renderer.Render(Frame{screens[++frames % 2], false, 1, 1}, kStart, out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
  state.counters["cells"] = screens[0].mode.columns * screens[0].mode.rows;
}

void OneCellChange(benchmark::State& state) {
  const auto depth = static_cast<ColourDepth>(state.range(0));
  ScreenModel screen = RandomScreen(3, 3);
  Renderer renderer(depth, 80, 25);
  std::string out;
  renderer.Render(Frame{screen, false, 1, 1}, kStart, out);
  std::mt19937 random(4);
  std::size_t bytes = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    const int column = 1 + static_cast<int>(random() % 80), row = 1 + static_cast<int>(random() % 25);
    // The flip guarantees a change even when the random attribute equals the old one.
    screen.CharAt(column, row) ^= 1;
    screen.AttrAt(column, row) = static_cast<std::uint8_t>(random() % 128);
    out.clear();
    renderer.Render(Frame{screen, false, 1, 1}, kStart, out);
    bytes += out.size();
    ++frames;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}

void UnchangedFrame(benchmark::State& state) {
  const ScreenModel screen = RandomScreen(5, 259);
  Renderer renderer(ColourDepth::TrueColour, 80, 50);
  std::string out;
  renderer.Render(Frame{screen, false, 1, 1}, kStart, out);
  for (auto _ : state) {
    out.clear();
    renderer.Render(Frame{screen, false, 1, 1}, kStart, out);
    benchmark::DoNotOptimize(out.data());
  }
}

// Benchmark arguments are integers, so the depths are passed as numbers and cast back inside each
// benchmark.
constexpr int kTrue = static_cast<int>(ColourDepth::TrueColour);
constexpr int k256 = static_cast<int>(ColourDepth::Cube256);
constexpr int k16 = static_cast<int>(ColourDepth::Ansi16);

}  // namespace

BENCHMARK(FullScreenChange)
    ->ArgNames({"depth", "mode"})
    ->Args({kTrue, 3})
    ->Args({k256, 3})
    ->Args({k16, 3})
    ->Args({kTrue, 259})
    ->Args({kTrue, 1});
BENCHMARK(OneCellChange)->ArgName("depth")->Arg(kTrue)->Arg(k256)->Arg(k16);
BENCHMARK(UnchangedFrame);
BENCHMARK_MAIN();
