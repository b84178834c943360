// The display's pacing in real time: with a delay of n ms the wait before
// every second character is n ms, so a pair of characters takes n ms
// whatever the drawing costs (as long as it costs less than n). A host on
// the real clock runs ShowAnsiFile over a file of known length; a slow
// terminal is imitated by a Present that takes time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ansi/show_ansi_file.h"
#include "platform/console.h"
#include "platform/host.h"
#include "state/program_settings.h"

namespace {

using std::chrono::duration;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The last character of the file, and where it lands on an 80-column screen.
constexpr char kLastCharacter = 'E';

class RealClockHost : public Host {
 public:
  RealClockHost(microseconds presentCost, int lastColumn, int lastRow)
      : presentCost_(presentCost), lastColumn_(lastColumn), lastRow_(lastRow) {}

  TimePoint Now() override { return Clock::now(); }
  void WaitUntil(TimePoint deadline) override { std::this_thread::sleep_until(deadline); }

  // Hands over one key once the last character is on the screen, which ends
  // the display's wait at the end of the file.
  void ReadInput(std::vector<InputEvent>& events) override {
    if (finished_ || Screen().CharAt(lastColumn_, lastRow_) != kLastCharacter) return;
    finished_ = true;
    finishedAt_ = Now();
    InputEvent key;
    key.kind = InputKind::Key;
    key.ascii = 'x';
    events.push_back(key);
  }

  // A terminal that takes this long to draw a frame.
  void Present(const Frame&) override {
    const TimePoint until = Now() + presentCost_;
    while (Now() < until) {
    }
  }

  void Bell() override {}
  void SpeakerTone(unsigned) override {}
  void SpeakerOff() override {}
  void SetMouseReporting(bool) override {}
  bool CanReportMouse() override { return false; }

  TimePoint FinishedAt() const { return finishedAt_; }

 private:
  microseconds presentCost_;
  int lastColumn_, lastRow_;
  bool finished_ = false;
  TimePoint finishedAt_{};
};

std::string WriteArt(std::size_t characters) {
  const std::string path = "/tmp/ansiscope_bench_pacing.ans";
  std::ofstream out(path, std::ios::binary);
  out << std::string(characters - 1, 'x') << kLastCharacter;
  return path;
}

// Arguments: delay in ms, drawing cost of a frame in µs, characters.
void BM_DisplayPacing(benchmark::State& state) {
  const auto delay = static_cast<unsigned>(state.range(0));
  const microseconds presentCost(state.range(1));
  const auto characters = static_cast<std::size_t>(state.range(2));
  const std::string path = WriteArt(characters);
  const int lastColumn = static_cast<int>((characters - 1) % 80) + 1;
  const int lastRow = static_cast<int>((characters - 1) / 80) + 1;

  double totalMs = 0;
  std::size_t runs = 0;
  for (auto _ : state) {
    RealClockHost host(presentCost, lastColumn, lastRow);
    InstallHost(&host);
    StartConsole();
    ResetProgramSettings();
    Settings.AnsiFile = path;
    const TimePoint start = host.Now();
    ShowAnsiFile(delay, 3);
    const duration<double, std::milli> drawing = host.FinishedAt() - start;
    InstallHost(nullptr);
    state.SetIterationTime(drawing.count() / 1000.0);
    totalMs += drawing.count();
    ++runs;
  }
  const double pairs = static_cast<double>(characters) / 2.0;
  state.counters["ms_per_pair"] = totalMs / static_cast<double>(runs) / pairs;
  state.counters["us_per_char"] = totalMs * 1000.0 / static_cast<double>(runs) / static_cast<double>(characters);
  std::remove(path.c_str());
}

// Screens are 80 x 25, so a file of at most 1999 characters does not scroll
// and its last character stays where the host looks for it. The end is seen
// at the first input read after the last character, up to about 10 ms late,
// which spreads over hundreds of pairs.
BENCHMARK(BM_DisplayPacing)
    ->ArgNames({"delay_ms", "frame_us", "chars"})
    ->Args({5, 0, 1000})
    ->Args({5, 3000, 1000})
    ->Args({1, 0, 1000})
    ->Args({10, 0, 400})
    ->Args({10, 6000, 400})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The peer in the same run: how late the system wakes a thread that sleeps
// on a fixed schedule of `delay_ms`. Wake-ups later than the delay itself
// cost the display time, so this tells a slow figure above from a loaded
// machine.
void BM_SleepLateness(benchmark::State& state) {
  const milliseconds period(state.range(0));
  std::vector<double> lateness;
  for (auto _ : state) {
    TimePoint next = Clock::now();
    const TimePoint start = next;
    for (int i = 0; i < 200; ++i) {
      next += period;
      std::this_thread::sleep_until(next);
      lateness.push_back(duration<double, std::milli>(Clock::now() - next).count());
    }
    state.SetIterationTime(duration<double>(Clock::now() - start).count());
  }
  std::sort(lateness.begin(), lateness.end());
  state.counters["late_ms_median"] = lateness[lateness.size() / 2];
  state.counters["late_ms_p90"] = lateness[lateness.size() * 9 / 10];
  state.counters["late_ms_max"] = lateness.back();
}
BENCHMARK(BM_SleepLateness)->ArgName("delay_ms")->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
