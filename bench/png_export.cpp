// Pictures a second: the samples (the project's own art) drawn into PNGs
// on one core and on several worker processes, the parts of one picture
// (interpreting, painting, deflating) apart, a tall 1 MB scroller, and the
// program started once a file beside a peer renderer started the same way.
// Each figure has its target beside it: on one core 1800 pictures a second
// (twice the 900 of the zlib writer), one process a file 4 times the
// peer's files a second where the peer (ansilove) is installed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"
#include "ansi/ansi_step.h"
#include "export/export_batch.h"
#include "export/export_picture.h"
#include "platform/machine/console.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const PictureFonts& Fonts() {
  static const PictureFonts fonts = [] {
    PictureFonts loaded;
    std::string error;
    if (!LoadVgaFont(16, loaded.font16, error) || !LoadVgaFont(8, loaded.font8, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
    return loaded;
  }();
  return fonts;
}

// The samples' ANSI files, copied `copies` times into a directory of their own.
struct Corpus {
  fs::path dir;
  std::vector<std::string> files;
  explicit Corpus(int copies) {
    dir = fs::temp_directory_path() / ("ansiscope-bench-" + std::to_string(getpid()) + "-" + std::to_string(copies));
    fs::create_directories(dir / "out");
    for (const auto& entry : fs::directory_iterator(fs::path(ANSISCOPE_BENCH_SOURCE_DIR) / "samples")) {
      if (entry.path().extension() != ".ans") continue;
      for (int i = 0; i < copies; ++i) {
        const fs::path copy = dir / (std::to_string(i) + "-" + entry.path().filename().string());
        fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
        files.push_back(copy.string());
      }
    }
  }
  ~Corpus() { fs::remove_all(dir); }
};

ExportOptions Options(const Corpus& corpus) {
  ExportOptions options;
  options.outDir = (corpus.dir / "out").string();
  options.force = true;
  return options;
}

void BM_PicturesOnOneCore(benchmark::State& state) {
  Corpus corpus(1);
  PngWriter png;
  const ExportOptions options = Options(corpus);
  std::int64_t files = 0;
  for (auto _ : state) {
    for (const std::string& file : corpus.files) {
      if (!ExportPicture(file, options, Fonts(), png).written) state.SkipWithError("a sample failed");
      ++files;
    }
  }
  state.counters["files/s"] = benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
  state.counters["target_files/s"] = 1800;
}
BENCHMARK(BM_PicturesOnOneCore)->Unit(benchmark::kMillisecond);

// The batch of worker processes over 50 copies of the samples.
void BM_PicturesWithJobs(benchmark::State& state) {
  Corpus corpus(50);
  const ExportOptions options = Options(corpus);
  BatchOptions batch;
  batch.jobs = static_cast<int>(state.range(0));
  std::int64_t files = 0;
  for (auto _ : state) {
    if (RunBatch(corpus.files, options, Fonts(), batch) != 0) state.SkipWithError("a sample failed");
    files += static_cast<std::int64_t>(corpus.files.size());
  }
  state.counters["files/s"] = benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
  state.counters["cores"] = AvailableCores();
  if (batch.jobs == 1) state.counters["target_files/s"] = 1800;  // twice the zlib writer's 900
}
BENCHMARK(BM_PicturesWithJobs)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The parts of one picture: the interpreter alone over the samples.
void BM_InterpreterOverTheSamples(benchmark::State& state) {
  Corpus corpus(1);
  std::vector<std::string> texts;
  for (const std::string& file : corpus.files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    texts.push_back(all.str());
  }
  for (auto _ : state) {
    for (const std::string& text : texts) {
      SetTextMode(3);
      AnsiReader reader;
      reader.OpenMemory(text);
      AnsiState ansi;
      ansi.PlayTunes = false;
      while (!AnsiStep(reader, ansi)) {
      }
    }
  }
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * texts.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpreterOverTheSamples)->Unit(benchmark::kMicrosecond);

void BM_PaintOneScreen(benchmark::State& state) {
  SetTextMode(3);
  std::vector<std::uint8_t> lines(16 * 321);
  for (auto _ : state) {
    for (int row = 1; row <= 25; ++row) {
      PaintCellRow(Fonts().font16, &Screen().cells[2 * Screen().Index(1, row)], 80, false, BlinkBit::Blink,
                   lines.data() + 1, 321);
      benchmark::DoNotOptimize(lines.data());
    }
  }
}
BENCHMARK(BM_PaintOneScreen)->Unit(benchmark::kMicrosecond);

// The tall picture of a 1 MB scroller (10 000 rows, 51 MB of scan lines),
// deflated in blocks on the cores (Arg 1) and as one stream (Arg 0), in the
// same run; the target for the blocks is under 0.1 s a picture.
void BM_TallScrollerOf1MB(benchmark::State& state) {
  Corpus corpus(0);
  const fs::path file = corpus.dir / "scroller.ans";
  {
    std::ofstream out(file, std::ios::binary);
    std::size_t size = 0;
    for (int i = 0; size < 1000000; ++i) {
      const std::string line = "\033[0;" + std::to_string(31 + i % 7) + "m line " + std::to_string(i) +
                               " of the scroller \333\333\260\261\262\r\n";
      out << line;
      size += line.size();
    }
  }
  ExportOptions options = Options(corpus);
  options.tall = true;
  const bool blocks = state.range(0) != 0;
  PngWriter png;
  png.SetThreads(AvailableCores());
  png.SetOneStream(!blocks);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!ExportPicture(file.string(), options, Fonts(), png).written) state.SkipWithError("the scroller failed");
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  state.counters["s/picture"] = took.count() / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  if (blocks) state.counters["target_s"] = 0.1;
  state.counters["threads"] = blocks ? AvailableCores() : 1;
  const fs::path picture = corpus.dir / "out" / "scroller.ans.png";
  std::error_code ignored;
  state.counters["bytes"] = static_cast<double>(fs::file_size(picture, ignored));
}
BENCHMARK(BM_TallScrollerOf1MB)->ArgName("blocks")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A program found on PATH, or "".
std::string OnPath(const char* program) {
  if (const char* path = std::getenv("PATH")) {
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
      if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
    }
  }
  return "";
}

// Runs a program to its end; false when it could not be started or failed.
bool Run(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);  // the peer talks
  pid_t pid;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program started once a file (`ansiscope --png FILE`), as a script over
// many files uses it, and the peer renderer started the same way on the
// same ANSI files, taking turns on each file; the peer's figure and four
// times it (the target) beside ours. Each replaces its pictures of the
// round before; bench/process_start.py --png measures new pictures (and,
// with --replace, this case) as the median of rounds, with a second build
// beside it.
void BM_OneProcessAFile(benchmark::State& state) {
  const std::string peer = OnPath("ansilove");
  Corpus corpus(1);
  const std::string out = (corpus.dir / "out").string();
  std::vector<std::string> files;
  for (const std::string& file : corpus.files) {
    if (fs::path(file).extension() == ".ans") files.push_back(file);
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, theirs{};
  std::int64_t rounds = 0;
  for (auto _ : state) {
    for (const std::string& file : files) {
      const Clock::time_point start = Clock::now();
      if (!Run({ANSISCOPE_BINARY, "--png", "--force", "--out", out, file})) state.SkipWithError("a sample failed");
      const Clock::time_point between = Clock::now();
      if (!peer.empty()) Run({peer, "-o", out + "/" + fs::path(file).filename().string() + ".peer.png", file});
      ours += between - start;
      theirs += Clock::now() - between;
    }
    ++rounds;
  }
  const double pictures = static_cast<double>(rounds * static_cast<std::int64_t>(files.size()));
  state.counters["files/s"] = pictures / std::chrono::duration<double>(ours).count();
  if (peer.empty()) {
    state.SetLabel("no ansilove on this machine: the target is 4x its files/s on the same files");
    return;
  }
  const double peerRate = pictures / std::chrono::duration<double>(theirs).count();
  state.counters["ansilove_files/s"] = peerRate;
  state.counters["target_files/s"] = 4 * peerRate;
}
BENCHMARK(BM_OneProcessAFile)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
