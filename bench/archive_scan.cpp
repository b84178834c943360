// The list of a zip of 500 members beside the list of a directory of the
// same 500 files, both through the one scan behind every file list
// (files/scan_directory.h), in turns within one run. The zip is made by
// zip(1) from those files. "zip_to_directory" is the zip's time over the
// directory's; the target is 2 ("limit"). The first list of the run, which
// loads libarchive, is left out of the figures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/scan_directory.h"
#include "platform/machine/folder.h"
#include "state/file_table.h"

namespace {

namespace fs = std::filesystem;
constexpr int kMembers = 500;
constexpr double kLimit = 2.0;

// The directory of files and the zip of them, made once.
struct Pack {
  fs::path directory;
  bool made = false;
  Pack() {
    NameTheDefaultTimeZone();  // as the program does at its start
    std::string pattern = (fs::temp_directory_path() / "ansiscope-bench-archive-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    directory = pattern;
    fs::create_directory(directory / "files");
    char name[32];
    for (int i = 0; i < kMembers; ++i) {
      std::snprintf(name, sizeof name, "ART%03d.ANS", i);
      std::ofstream(directory / "files" / name) << "\x1b[0;1;3" << i % 8 << "mpicture " << i << "\r\n";
    }
    const std::string command = "cd '" + (directory / "files").string() + "' && zip -q -X ../pack.zip *.ANS";
    made = std::system(command.c_str()) == 0;
  }
  ~Pack() {
    std::error_code ignored;
    if (!directory.empty()) fs::remove_all(directory, ignored);
  }
};

double MicrosecondsOf(const std::string& mask, FileNameTable& table) {
  int count = 0;
  const auto began = std::chrono::steady_clock::now();
  ScanDirectory(mask, table, count);
  const auto took = std::chrono::steady_clock::now() - began;
  if (count != kMembers) std::fprintf(stderr, "%s listed %d names, not %d\n", mask.c_str(), count, kMembers);
  return std::chrono::duration<double, std::micro>(took).count();
}

void ZipBesideDirectory(benchmark::State& state) {
  static Pack pack;
  if (!pack.made) {
    state.SkipWithError("zip(1) could not make the pack");
    return;
  }
  FileNameTable* table = NewFileTable();
  const std::string files = (pack.directory / "files").string() + "/*.ans";
  const std::string zip = (pack.directory / "pack.zip").string() + "/*.ans";
  MicrosecondsOf(zip, *table);  // libarchive is loaded here
  double directoryTotal = 0, zipTotal = 0;
  for (auto _ : state) {
    const double directory = MicrosecondsOf(files, *table);
    const double archive = MicrosecondsOf(zip, *table);
    directoryTotal += directory;
    zipTotal += archive;
    state.SetIterationTime((directory + archive) / 1e6);
  }
  FreeFileTable(table);
  const double runs = static_cast<double>(state.iterations());
  state.counters["directory_us"] = directoryTotal / runs;
  state.counters["zip_us"] = zipTotal / runs;
  state.counters["zip_to_directory"] = zipTotal / directoryTotal;
  state.counters["limit"] = kLimit;
}

}  // namespace

BENCHMARK(ZipBesideDirectory)->Unit(benchmark::kMillisecond)->Iterations(200)->UseManualTime();

BENCHMARK_MAIN();
