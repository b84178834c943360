// The work between F3 and the first page of a large list, in the process:
// the directory read and sorted (ScanDirectory), the names shortened for
// the list (PickerListNames), and the picker opened on the scripted host
// and its first page drawn. The names are made like bench/file_list.py's:
// words, numbers, case, UTF-8 and a few bytes that are no UTF-8, all ending
// in .ans or .ANS, 20 000 of them, of which the list keeps its 9 900. Beside
// them the floor: the same directory read with readdir alone, nothing kept.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/display_name.h"
#include "files/pick_file.h"
#include "files/scan_directory.h"
#include "platform/machine/console.h"
#include "platform/machine/scripted_host.h"
#include "state/file_table.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kNames = 20000;

std::set<std::string> MadeNames(int count) {
  const char* const words[] = {"art",    "Logo",  "ACiD",         "ice",          "blocktronics",   "fire",
                               "mimic",  "Dark",  "pack",         "caf\xc3\xa9", "\xc3\x89t\xc3\xa9", "na\xc3\xafve",
                               "stra\xc3\x9f" "e", "x84", "DEMO", "remorse",     "sixteen",        "zone"};
  std::mt19937 random(22);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::set<std::string> made{"0000-first.ans"};
  while (static_cast<int>(made.size()) < count) {
    std::string name;
    const int parts = 1 + below(3);
    for (int part = 0; part < parts; ++part) {
      if (part > 0) name += '_';
      name += words[below(static_cast<int>(std::size(words)))];
    }
    if (below(2) == 0) name += "-" + std::to_string(below(10000));
    if (below(100) == 0) name += '\xe9';  // a Latin-1 byte: no UTF-8
    name += below(5) == 0 ? ".ANS" : ".ans";
    made.insert(name);
  }
  return made;
}

struct ScratchNames {
  ScratchNames() {
    std::string pattern = (fs::temp_directory_path() / "ansiscope-scan-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    directory = pattern;
    for (const std::string& name : MadeNames(kNames)) {
      std::ofstream(fs::path(directory) / name, std::ios::binary) << "\x1b[0mx\r\n";
    }
  }
  ~ScratchNames() {
    std::error_code ignored;
    if (!directory.empty()) fs::remove_all(directory, ignored);
  }
  std::string directory;
};

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_FileListToFirstPage(benchmark::State& state) {
  const ScratchNames names;
  if (names.directory.empty() || chdir(names.directory.c_str()) != 0) {
    state.SkipWithError("no scratch directory");
    return;
  }
  ScriptedHost host;
  InstallHost(&host);
  StartConsole();
  FileNameTable* table = NewFileTable();
  double read = 0, scan = 0, shorten = 0, page = 0;
  int count = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    std::size_t seen = 0;
    if (DIR* dir = opendir(".")) {
      while (const dirent* entry = readdir(dir)) seen += entry->d_name[0] != '.';
      closedir(dir);
    }
    read += Since(start);
    benchmark::DoNotOptimize(seen);

    start = Clock::now();
    ScanDirectory("*.ans", *table, count);
    const double scanned = Since(start);
    scan += scanned;

    start = Clock::now();
    std::vector<std::string_view> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int entry = 1; entry <= count; ++entry) list.push_back(FileTableName(*table, entry));
    benchmark::DoNotOptimize(PickerListNames(list));
    const double shortened = Since(start);
    shorten += shortened;

    // The picker shortens the names again as it opens: that and the
    // page, left at once with Esc.
    host.Key(27);
    int index = 1;
    std::uint8_t done = 0;
    start = Clock::now();
    PickFile(index, *table, count, done);
    const double opened = Since(start);
    page += opened;
    state.SetIterationTime(scanned + opened);
  }
  if (count != kFileTableCapacity) state.SkipWithError("the list is not full");
  const double runs = static_cast<double>(state.iterations());
  state.counters["readdir_ms"] = 1e3 * read / runs;
  state.counters["scan_ms"] = 1e3 * scan / runs;
  state.counters["names_ms"] = 1e3 * shorten / runs;
  state.counters["picker_ms"] = 1e3 * page / runs;
  state.counters["scan_and_picker_ms"] = 1e3 * (scan + page) / runs;
  FreeFileTable(table);
  InstallHost(nullptr);
}
BENCHMARK(BM_FileListToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(30)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
