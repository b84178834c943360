#include "export/png_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "export/export_batch.h"
#include "export/export_picture.h"
#include "platform/machine/console.h"
#include "platform/text/utf8.h"

namespace {

constexpr const char* kUsage =
    "usage: ansiscope --png FILE... [--out DIR] [--mode 80x25|80x50|40x25] [--columns N] [--tall] [--jobs N]\n"
    "                 [--force]\n";
constexpr int kMostJobs = 256;
// A batch that is done sooner shows no bar at all.
constexpr std::chrono::milliseconds kBarAfter{500};
constexpr int kBarWidth = 40;

struct Command {
  std::vector<std::string> files;
  ExportOptions options;
  int jobs = 0;  // 0: one a core
};

int UsageError(const std::string& what) {
  std::fprintf(stderr, "ansiscope: %s\n%s", PrintableName(what).c_str(), kUsage);
  return 2;
}

bool ModeOf(std::string_view name, int& mode) {
  if (name == "80x25") mode = 3;
  else if (name == "80x50") mode = 259;
  else if (name == "40x25") mode = 1;
  else return false;
  return true;
}

// A count from 1 to `most`, in plain digits.
bool CountOf(const std::string& text, int most, int& count) {
  if (text.empty() || text.size() > 4) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  count = std::atoi(text.c_str());
  return count >= 1 && count <= most;
}

// Parses the words; "" when they make a command, else what is wrong.
std::string Parse(const std::vector<std::string>& args, Command& command) {
  bool onlyFiles = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (onlyFiles || word.empty() || word[0] != '-' || word == "-") {
      command.files.push_back(word);
      continue;
    }
    // An option's value follows it, or is joined to it by "=".
    std::string name = word, value;
    bool hasValue = false;
    if (const std::size_t equals = word.find('='); equals != std::string::npos) {
      name = word.substr(0, equals);
      value = word.substr(equals + 1);
      hasValue = true;
    }
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    if (name == "--") {
      onlyFiles = true;
    } else if (name == "--png" || name == "--tall" || name == "--force") {
      if (hasValue) return name + " takes no value";
      if (name == "--tall") command.options.tall = true;
      if (name == "--force") command.options.force = true;
    } else if (name == "--out") {
      if (!takeValue() || value.empty()) return "--out needs a directory";
      command.options.outDir = value;
    } else if (name == "--mode") {
      if (!takeValue() || !ModeOf(value, command.options.mode)) return "--mode is 80x25, 80x50 or 40x25";
    } else if (name == "--jobs") {
      if (!takeValue() || !CountOf(value, kMostJobs, command.jobs)) {
        return "--jobs needs a number from 1 to " + std::to_string(kMostJobs);
      }
    } else if (name == "--columns") {
      if (!takeValue() || !CountOf(value, kMostColumns, command.options.columns)) {
        return "--columns needs a number from 1 to " + std::to_string(kMostColumns);
      }
    } else {
      return "unknown option " + word;
    }
  }
  // A 40-column mode is the PC's screen, in cells twice as wide.
  if (command.options.columns != 0 && command.options.mode == 1) return "--columns cannot go with --mode 40x25";
  if (command.files.empty()) return "no file to draw";
  return "";
}

// A --out that cannot take the pictures is said once, before any file is
// read, instead of once for every file; "" when it can take them.
std::string OutDirectoryProblem(const std::string& outDir) {
  struct stat info {};
  int error = 0;
  if (::stat(outDir.c_str(), &info) != 0) {
    error = errno;
  } else if (!S_ISDIR(info.st_mode)) {
    error = ENOTDIR;
  } else if (::faccessat(AT_FDCWD, outDir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    error = errno;
  }
  return error == 0 ? "" : "cannot write into " + outDir + ": " + std::strerror(error);
}

// The bar on standard error: drawn over itself with a carriage return, and
// wiped before any other line and at the end.
class ProgressBar {
 public:
  explicit ProgressBar(bool enabled) : enabled_(enabled), start_(std::chrono::steady_clock::now()) {}
  ~ProgressBar() { Wipe(); }

  void Show(int done, int total) {
    if (!enabled_ || std::chrono::steady_clock::now() - start_ < kBarAfter) return;
    const int filled = total == 0 ? kBarWidth : done * kBarWidth / total;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    std::fprintf(stderr, "\r[%s] %d/%d", bar.c_str(), done, total);
    std::fflush(stderr);
    shown_ = true;
  }

  void Wipe() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
  }

 private:
  bool enabled_;
  std::chrono::steady_clock::time_point start_;
  bool shown_ = false;
};

}  // namespace

int RunPngExport(const std::vector<std::string>& args) {
  Command command;
  if (const std::string wrong = Parse(args, command); !wrong.empty()) return UsageError(wrong);
  if (!command.options.outDir.empty()) {
    if (const std::string problem = OutDirectoryProblem(command.options.outDir); !problem.empty()) {
      std::fprintf(stderr, "ansiscope: %s\n", PrintableName(problem).c_str());
      return 2;
    }
  }

  PictureFonts fonts;
  std::string error;
  if (!LoadVgaFont(16, fonts.font16, error) || !LoadVgaFont(8, fonts.font8, error)) {
    std::fprintf(stderr, "ansiscope: %s\n", PrintableName(error).c_str());
    return 1;
  }
  RemoveTemporaryPictureOnSignals();
  const mode_t mask = ::umask(0);
  ::umask(mask);
  command.options.umask = mask;

  ProgressBar bar(::isatty(STDERR_FILENO) == 1);
  BatchOptions batch;
  batch.jobs = command.jobs != 0 ? command.jobs : AvailableCores();
  batch.progress = [&bar](int done, int total) { bar.Show(done, total); };
  batch.report = [&bar, &command](const FileReport& report) {
    if (report.text.empty()) return;
    bar.Wipe();
    const std::string line = command.files[report.index] + ": " + report.text;
    std::fprintf(stderr, "ansiscope: %s\n", PrintableName(line).c_str());
  };
  const int failed = RunBatch(command.files, command.options, fonts, batch);
  bar.Wipe();
  return failed == 0 ? 0 : 1;
}
