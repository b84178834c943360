// The display's pacing in real time, on the terminal host's own clock and
// waits: with a delay of n ms the wait before every second character is n
// ms, so a pair of characters takes n ms whatever the drawing costs. The
// terminal host runs on a pseudo-terminal whose output a thread reads away,
// as a terminal would; ShowAnsiFile plays about ten seconds of art at each
// delay, and the figure is printed beside the ideal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ansi/show_ansi_file.h"
#include "platform/machine/console.h"
#include "platform/machine/host.h"
#include "platform/terminal/terminal_host.h"
#include "state/program_settings.h"

namespace {

using std::chrono::duration;
using std::chrono::milliseconds;

// The last character of the file, and the only one of its kind.
constexpr char kLastCharacter = 'E';

// A pseudo-terminal of 80 x 25 whose output is read away as it comes.
class DrainedPty {
 public:
  DrainedPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ioctl(master_, TIOCSWINSZ, &size);
    reader_ = std::thread([this] {
      char buffer[65536];
      while (!stop_.load()) {
        pollfd in{master_, POLLIN, 0};
        if (poll(&in, 1, 20) > 0 && read(master_, buffer, sizeof buffer) <= 0) break;
      }
    });
  }
  ~DrainedPty() {
    stop_.store(true);
    reader_.join();
    close(slave);
    close(master_);
  }
  int slave = -1;

 private:
  int master_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

// The terminal host, and one key once the last character is on the screen,
// which ends the display's wait at the end of the file.
class FinishingHost : public Host {
 public:
  explicit FinishingHost(TerminalHost& terminal) : terminal_(terminal) {}

  TimePoint Now() override { return terminal_.Now(); }
  void WaitUntil(TimePoint deadline) override { terminal_.WaitUntil(deadline); }
  void ReadInput(std::vector<InputEvent>& events) override {
    terminal_.ReadInput(events);
    if (finished_ || !LastCharacterShows()) return;
    finished_ = true;
    finishedAt_ = Now();
    InputEvent key;
    key.kind = InputKind::Key;
    key.ascii = 'x';
    events.push_back(key);
  }
  void Present(const Frame& frame) override { terminal_.Present(frame); }
  void Bell() override {}
  void SpeakerTone(unsigned) override {}
  void SpeakerOff() override {}
  void SetMouseReporting(bool) override {}
  bool CanReportMouse() override { return false; }

  TimePoint FinishedAt() const { return finishedAt_; }

 private:
  static bool LastCharacterShows() {
    const ScreenModel& screen = Screen();
    for (int row = 1; row <= screen.mode.rows; ++row) {
      for (int column = 1; column <= screen.mode.columns; ++column) {
        if (screen.CharAt(column, row) == kLastCharacter) return true;
      }
    }
    return false;
  }

  TerminalHost& terminal_;
  bool finished_ = false;
  TimePoint finishedAt_{};
};

std::string WriteArt(std::size_t characters) {
  const std::string path = "/tmp/ansiscope_bench_pacing_" + std::to_string(getpid()) + ".ans";
  std::ofstream out(path, std::ios::binary);
  out << std::string(characters - 1, 'x') << kLastCharacter;
  return path;
}

// Argument: the delay in ms. The file holds ten seconds of pairs at it.
void BM_DisplayPacingOnTheTerminalHost(benchmark::State& state) {
  const auto delay = static_cast<unsigned>(state.range(0));
  const std::size_t characters = 2 * 10'000 / delay;
  const std::string path = WriteArt(characters);
  DrainedPty pty;
  std::string error;
  std::unique_ptr<TerminalHost> terminal = TerminalHost::OpenOn(pty.slave, pty.slave, error);
  if (!terminal) {
    state.SkipWithError(("no terminal host: " + error).c_str());
    return;
  }
  double totalMs = 0;
  for (auto _ : state) {
    FinishingHost host(*terminal);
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
  }
  terminal.reset();
  const double pairs = static_cast<double>(characters) / 2.0;
  const double perPair = totalMs / static_cast<double>(state.iterations()) / pairs;
  state.counters["ideal_ms_per_pair"] = delay;
  state.counters["ms_per_pair"] = perPair;
  state.counters["off_ideal_pct"] = 100.0 * (perPair / delay - 1.0);
  std::remove(path.c_str());
}
// The end is seen at the first input read after the last character, well
// within a millisecond, which spreads over thousands of pairs.
BENCHMARK(BM_DisplayPacingOnTheTerminalHost)
    ->ArgName("delay_ms")
    ->Arg(1)
    ->Arg(5)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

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
BENCHMARK(BM_SleepLateness)->ArgName("delay_ms")->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
