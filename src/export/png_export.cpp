#include "export/png_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "export/export_batch.h"
#include "export/export_picture.h"
#include "platform/machine/open_for_reading.h"
#include "platform/machine/console.h"
#include "platform/machine/folder.h"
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
    // Whole cells, rounded down: 3 of 7 files fill 3 * 40 / 7 = 17. An empty total counts as full,
    // which avoids dividing by zero.
    const int filled = total == 0 ? kBarWidth : done * kBarWidth / total;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    std::fprintf(stderr, "\r[%s] %d/%d", bar.c_str(), done, total);
    std::fflush(stderr);
    shown_ = true;
  }

  void Wipe() {
    // Without a bar on screen nothing is sent, so redirected output gets no escape sequence.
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

// The names whose members an archive's export draws: the art and the
// captures, by their extension in any case.
bool IsArtName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const char* art : {"ans", "asc", "ice", "diz", "nfo", "txt", "cap"}) {
    if (extension == art) return true;
  }
  return false;
}

// One batch of the export: files whose pictures go into one directory,
// each named in messages by its label.
struct Group {
  std::vector<std::string> files;
  std::vector<std::string> labels;
  std::string outDir;
};

// Makes the directory `path` (and those above it, down from `base`, which
// exists) for pictures, or finds it there: a real directory, never a link
// that could lead the pictures elsewhere. "" when it is there, else why not.
std::string MakePictureDirectory(const std::string& base, const std::string& below, mode_t mask) {
  std::string path = base;
  std::size_t at = 0;
  while (at < below.size()) {
    std::size_t end = below.find('/', at);
    if (end == std::string::npos) end = below.size();
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(below, at, end - at);
    at = end + 1;
    if (::mkdir(path.c_str(), 0777 & ~mask) != 0 && errno != EEXIST) {
      return "cannot make " + path + ": " + std::strerror(errno);
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "cannot make " + path + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return "cannot make " + path + ": " + std::strerror(ENOTDIR);
  }
  return "";
}

// The last part of a path, without the slashes behind it.
std::string LastPart(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The art of an archive (or of a folder inside one) as batches, one for
// each of its folders: into DIR/NAME/ with --out, else into NAME-png/
// beside the archive (the folders inside it kept in both). "" when the
// batches were made, else why not; `listed` is what the listing gave
// (ENOTDIR: `path` leads into no archive folder).
std::string ArchiveGroups(const std::string& path, const ExportOptions& options, std::vector<Group>& groups,
                          int& listed) {
  std::vector<std::string> members;
  listed = ListArchiveFolder(path, [&members](std::string_view member) {
    if (IsArtName(member)) members.emplace_back(member);
  });
  if (listed != 0) return "cannot open it: " + OpenErrorText(listed);
  if (members.empty()) return "the archive holds no art";
  std::string base, root;
  if (!options.outDir.empty()) {
    base = options.outDir;
    root = LastPart(path);
  } else {
    std::string archive, inside;
    SplitArchivePath(path, archive, inside);
    const std::size_t slash = archive.rfind('/');
    base = archive.substr(0, std::max<std::size_t>(1, slash));
    root = archive.substr(slash + 1) + "-png" + (inside.empty() ? "" : "/" + inside);
  }
  std::map<std::string, Group> byFolder;
  for (const std::string& member : members) {
    const std::size_t slash = member.rfind('/');
    const std::string folder = root + (slash == std::string::npos ? "" : "/" + member.substr(0, slash));
    Group& group = byFolder[folder];
    group.files.push_back(AbsoluteFolderPath(path + "/" + member));
    group.labels.push_back(path + "/" + member);
  }
  for (auto& [folder, group] : byFolder) {
    if (std::string problem = MakePictureDirectory(base, folder, options.umask); !problem.empty()) return problem;
    group.outDir = base + (base.back() == '/' ? "" : "/") + folder;
    groups.push_back(std::move(group));
  }
  return "";
}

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
  // A FILE that is an archive stands for its art; the other files are
  // drawn as one batch, as they always were.
  std::vector<Group> groups(1);
  groups[0].outDir = command.options.outDir;
  int failed = 0;
  for (const std::string& file : command.files) {
    std::string archive, inside;
    if (SplitArchivePath(file, archive, inside)) {
      int listed = 0;
      const std::string problem = ArchiveGroups(file, command.options, groups, listed);
      // An archive that cannot be listed (damaged, or its library missing)
      // is not drawn as a plain file; a member is.
      if (listed == 0 || (listed != ENOTDIR && inside.empty())) {
        if (!problem.empty()) {
          std::fprintf(stderr, "ansiscope: %s\n", PrintableName(file + ": " + problem).c_str());
          ++failed;
        }
        continue;
      }
    }
    groups[0].files.push_back(file);
    groups[0].labels.push_back(file);
  }
  const Group* running = nullptr;
  batch.report = [&bar, &running](const FileReport& report) {
    if (report.text.empty()) return;
    bar.Wipe();
    const std::string line = running->labels[report.index] + ": " + report.text;
    std::fprintf(stderr, "ansiscope: %s\n", PrintableName(line).c_str());
  };
  for (const Group& group : groups) {
    if (group.files.empty()) continue;
    running = &group;
    ExportOptions options = command.options;
    options.outDir = group.outDir;
    failed += RunBatch(group.files, options, fonts, batch);
  }
  bar.Wipe();
  return failed == 0 ? 0 : 1;
}
