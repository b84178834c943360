// The display loop's own cost: the same art from memory read by the bare
// interpreter (AnsiRun after AnsiRun, as the display reads) and by the
// display loop, which tests the keyboard before every run or item, on a host with the real clock that polls
// a descriptor for input as the terminal host does. The loop's figure is
// printed beside the bare one; the aim is a loop within 15% of it. The
// loop that keeps the rows scrolling off is printed beside the loop.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"
#include "ansi/ansi_step.h"
#include "ansi/kept_rows.h"
#include "platform/machine/console.h"
#include "platform/machine/host.h"

namespace {

constexpr std::size_t kArtBytes = 4 << 20;

// The samples as they are, over and over, without the tune (it would play)
// and without their Ctrl-Z ends (the reading would stop there).
std::string SampleArt() {
  const std::filesystem::path samples = std::filesystem::path(__FILE__).parent_path() / ".." / "samples";
  std::string pieces;
  for (const char* name : {"scroller.ans", "skyline.ans", "welcome.ans", "tall50.ans", "small40.ans"}) {
    std::ifstream in(samples / name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pieces += bytes.substr(0, bytes.find('\x1a'));
  }
  if (pieces.empty()) pieces = "\x1b[1;33;44mno samples found\r\n";
  std::string art;
  while (art.size() < kArtBytes) art += pieces;
  return art;
}

// The real clock, an input descriptor that is polled and never ready, and
// frames that cost nothing to show.
class MemoryHost : public Host {
 public:
  MemoryHost() {
    if (pipe(pipe_) != 0) pipe_[0] = pipe_[1] = -1;
  }
  ~MemoryHost() override {
    close(pipe_[0]);
    close(pipe_[1]);
  }
  TimePoint Now() override { return Clock::now(); }
  void WaitUntil(TimePoint) override {}
  void ReadInput(std::vector<InputEvent>&) override {
    pollfd in{pipe_[0], POLLIN, 0};
    poll(&in, 1, 0);
    ++inputReads;
  }
  void Present(const Frame&) override { ++frames; }
  void Bell() override {}
  void SpeakerTone(unsigned) override {}
  void SpeakerOff() override {}
  void SetMouseReporting(bool) override {}
  bool CanReportMouse() override { return false; }

  long inputReads = 0, frames = 0;

 private:
  int pipe_[2];
};

double BareSeconds(const std::string& art) {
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

// The turn of ShowAnsiFile: the key test, then one item.
double LoopSeconds(const std::string& art) {
  const auto start = Clock::now();
  AnsiReader file;
  file.OpenMemory(art);
  AnsiState ansi;
  ansi.PrintDelay = 0;
  for (;;) {
    if (KeyWaitingWithoutPause()) ReadKeyCode();
    if (AnsiRun(file, ansi)) break;
  }
  benchmark::DoNotOptimize(Screen().cells.data());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_DisplayLoopAgainstBareInterpreter(benchmark::State& state) {
  const std::string art = SampleArt();
  MemoryHost host;
  InstallHost(&host);
  StartConsole();
  double bare = 0, loop = 0;
  for (auto _ : state) {
    bare += BareSeconds(art);
    const double seconds = LoopSeconds(art);
    loop += seconds;
    state.SetIterationTime(seconds);
  }
  const double megabytes = static_cast<double>(art.size()) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["bare_MBps"] = megabytes / bare;
  state.counters["loop_MBps"] = megabytes / loop;
  state.counters["loop_slower_pct"] = 100.0 * (loop / bare - 1.0);
  state.counters["input_reads_per_s"] = static_cast<double>(host.inputReads) / loop;
  state.counters["frames_per_s"] = static_cast<double>(host.frames) / loop;
  InstallHost(nullptr);
}
BENCHMARK(BM_DisplayLoopAgainstBareInterpreter)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

// The same loop while the rows that scroll off are kept for the end's
// scroll-back, as a display keeps them, beside the loop without.
void BM_DisplayLoopKeepingRows(benchmark::State& state) {
  const std::string art = SampleArt();
  MemoryHost host;
  InstallHost(&host);
  StartConsole();
  double plain = 0, keeping = 0;
  int kept = 0;
  for (auto _ : state) {
    plain += LoopSeconds(art);
    KeptRows rows;
    double seconds = 0;
    {
      const RowsKeptWhileShown keep(rows);
      seconds = LoopSeconds(art);
    }
    kept = rows.Count();
    keeping += seconds;
    state.SetIterationTime(seconds);
  }
  const double megabytes = static_cast<double>(art.size()) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["loop_MBps"] = megabytes / plain;
  state.counters["keeping_MBps"] = megabytes / keeping;
  state.counters["keeping_slower_pct"] = 100.0 * (keeping / plain - 1.0);
  state.counters["rows_kept"] = kept;
  InstallHost(nullptr);
}
BENCHMARK(BM_DisplayLoopKeepingRows)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
