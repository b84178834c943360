// Moving through a full list of 9 900 files that all carry a description
// record: every entry is highlighted once, page after page, on the scripted
// host (its clock makes the 125 ms pause of a step cost nothing), so the
// figure is the picker's own work a move. The first walk reads each
// entry's record as it is highlighted; the second walks the same list with
// every record already kept, which is what a move cost before the row
// showed records (names and the row written, nothing read). Opening the
// full list is timed beside opening it on names whose files do not exist:
// it reads the highlighted entry's end alone. Printed side by side with
// the pause a step waits anyway.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/pick_file.h"
#include "platform/machine/console.h"
#include "platform/machine/scripted_host.h"
#include "state/file_table.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPageRows = 100;

std::string Padded(std::string text, std::size_t length, char pad = ' ') {
  text.resize(length, pad);
  return text;
}

// Art and a record with a title, an author, a group and a date.
std::string ArtWithRecord(int number) {
  std::string record = "SAUCE00" + Padded("Piece number " + std::to_string(number), 35) +
                       Padded("Someone", 20) + Padded("Some group", 20) + "19961102";
  record += std::string(4, '\0');
  record += '\x01';  // character art
  record += '\x01';  // ANSI
  record += std::string("\x50\x00\x19\x00\x00\x00\x00\x00", 8);
  record += std::string(2, '\0');
  record += Padded("IBM VGA", 22, '\0');
  return "\x1b[0;1;44mart\r\n\x1a" + record;
}

struct ScratchList {
  ScratchList() {
    std::string pattern = (fs::temp_directory_path() / "ansiscope-picker-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    directory = pattern;
    for (int i = 1; i <= kFileTableCapacity; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "PIECE%04d.ANS", i);
      std::ofstream(fs::path(directory) / name, std::ios::binary) << ArtWithRecord(i);
    }
  }
  ~ScratchList() {
    std::error_code ignored;
    if (!directory.empty()) fs::remove_all(directory, ignored);
  }
  // A table of the list's names, as found in `where`.
  FileNameTable* Table(const std::string& where) const {
    FileNameTable* table = NewFileTable();
    ResetFileTable(*table, where);
    for (int i = 1; i <= kFileTableCapacity; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "PIECE%04d.ANS", i);
      AddFileName(*table, name);
    }
    return table;
  }
  std::string directory;
};

// Every entry highlighted once: Down through each page, "+" to the next.
// The keys come one after the other, each after the step before has
// paused, as the keyboard's buffer holds only a few.
double WalkSeconds(ScriptedHost& host, FileNameTable& table) {
  constexpr Milliseconds kApart{130};
  Milliseconds at = host.Elapsed();
  for (int page = 0; page < kFileTableCapacity / kPageRows; ++page) {
    for (int step = 1; step < kPageRows; ++step) host.ExtendedKeyAt(at += kApart, 80);
    host.KeyAt(at += kApart, '+');
  }
  host.KeyAt(at += kApart, 27);
  int index = 1;
  std::uint8_t done = 0;
  const auto start = Clock::now();
  PickFile(index, table, kFileTableCapacity, done);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double OpenSeconds(ScriptedHost& host, FileNameTable& table) {
  host.Key(27);
  int index = 1;
  std::uint8_t done = 0;
  const auto start = Clock::now();
  PickFile(index, table, kFileTableCapacity, done);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_PickerMovesReadingRecords(benchmark::State& state) {
  const ScratchList list;
  if (list.directory.empty()) {
    state.SkipWithError("no scratch directory");
    return;
  }
  ScriptedHost host;
  InstallHost(&host);
  StartConsole();
  double cold = 0, warm = 0, open = 0, openBare = 0;
  for (auto _ : state) {
    FileNameTable* table = list.Table(list.directory);
    FileNameTable* bare = list.Table(list.directory + "/none");
    open += OpenSeconds(host, *table);
    openBare += OpenSeconds(host, *bare);
    const double seconds = WalkSeconds(host, *table);
    cold += seconds;
    warm += WalkSeconds(host, *table);
    state.SetIterationTime(seconds);
    if (table->notes.size() != static_cast<std::size_t>(kFileTableCapacity)) {
      state.SkipWithError("not every entry was read");
    }
    FreeFileTable(table);
    FreeFileTable(bare);
  }
  const double moves = static_cast<double>(state.iterations()) * kFileTableCapacity;
  const double runs = static_cast<double>(state.iterations());
  state.counters["move_us_reading"] = 1e6 * cold / moves;
  state.counters["move_us_kept"] = 1e6 * warm / moves;
  state.counters["open_us"] = 1e6 * open / runs;
  state.counters["open_us_no_files"] = 1e6 * openBare / runs;
  state.counters["step_pause_us"] = 125000;
  InstallHost(nullptr);
}
BENCHMARK(BM_PickerMovesReadingRecords)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
