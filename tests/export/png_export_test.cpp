// The command: its options, its exit codes, one line on standard error for
// each file that fails, and the same pictures from any number of workers.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ansi/file_test_support.h"
#include "support/sauce_bytes.h"
#include "export/png_export.h"
#include "files/scratch_directory.h"
#include "platform/text/utf8.h"
#include "png_reader.h"
#include "support/archive_tools.h"
#include "support/scripted_console.h"

namespace {

// Files are named relative to the scratch directory, which has to be the working directory during
// a run. Run overwrites `err` each time, so one string can serve several runs in a test.
class PngExportTest : public ScriptedConsoleTest {
 protected:
  // Runs the command; its standard error goes to `err`.
  int Run(const std::vector<std::string>& args, std::string& err) {
    testing::internal::CaptureStderr();
    const int code = RunPngExport(args);
    err = testing::internal::GetCapturedStderr();
    return code;
  }
  ScratchDirectory dir;
};

// Counts newline characters, so a last message without its newline would not be counted.
int LineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST_F(PngExportTest, UsageErrorsEndWithCodeTwoAndDrawNothing) {
  dir.Write("a.ans", "a\r\n");
  const std::vector<std::vector<std::string>> cases = {
      {"--png"},
      {"--png", "--mode", "80x43", "a.ans"},
      {"--png", "--mode"},
      {"--png", "--jobs", "0", "a.ans"},
      {"--png", "--jobs", "many", "a.ans"},
      {"--png", "--jobs=100000", "a.ans"},
      {"--png", "--out"},
      {"--png", "--tall=yes", "a.ans"},
      {"--png", "--colour", "a.ans"},
      {"--png", "--columns", "0", "a.ans"},
      {"--png", "--columns", "513", "a.ans"},
      {"--png", "--columns=12x", "a.ans"},
      {"--png", "--columns", "-80", "a.ans"},
      {"--png", "a.ans", "--columns"},
      {"--png", "--columns", "132", "--mode", "40x25", "a.ans"},
      {"--png", "--mode=40x25", "--columns=80", "a.ans"},
  };
  for (const auto& args : cases) {
    std::string err;
    EXPECT_EQ(Run(args, err), 2) << args.back();
    EXPECT_NE(err.find("usage: ansiscope --png FILE..."), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists("a.ans.png")) << args.back();
  }
}

TEST_F(PngExportTest, ExitCodeOneWhenSomeFailAndTheRestAreDrawn) {
  dir.Write("a.ans", "a\r\n");
  dir.Write("b.ans", "b\r\n");
  dir.Write("c.ans", "");
  std::string err;
  // Failing files stand between and after good ones: b.ans must still be drawn after missing.ans
  // has failed.
  EXPECT_EQ(Run({"--png", "a.ans", "missing.ans", "b.ans", "c.ans"}, err), 1);
  EXPECT_TRUE(std::filesystem::exists("a.ans.png"));
  EXPECT_TRUE(std::filesystem::exists("b.ans.png"));
  EXPECT_EQ(LineCount(err), 2) << err;
  EXPECT_NE(err.find("ansiscope: missing.ans: cannot open it"), std::string::npos) << err;
  EXPECT_NE(err.find("ansiscope: c.ans: it is empty"), std::string::npos) << err;
  EXPECT_EQ(err.find('\r'), std::string::npos) << "a progress bar on a standard error that is no terminal";

  // Run again: each picture is there, so each file fails, until --force.
  EXPECT_EQ(Run({"--png", "a.ans", "b.ans"}, err), 1);
  EXPECT_EQ(LineCount(err), 2) << err;
  // The same two files that were just refused now succeed, and success prints nothing at all.
  EXPECT_EQ(Run({"--png", "--force", "a.ans", "b.ans"}, err), 0);
  EXPECT_EQ(err, "");
}

// The width of each picture: the record's, or --columns over it, either
// way; a record wider than a canvas is drawn at the widest with a note.
TEST_F(PngExportTest, ColumnsOverridesTheRecordEitherWay) {
  SauceFields wide;
  wide.columns = 132;
  SauceFields wider;
  wider.columns = 2000;
  dir.Write("wide.ans", "wide\r\n\032" + SauceBytes(wide));
  dir.Write("wider.ans", "wider\r\n\032" + SauceBytes(wider));
  dir.Write("plain.ans", "plain\r\n");
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string file;
    int width, height;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"the record's width", {}, "wide.ans", 1056, 400, ""},
      {"80 over the record", {"--columns", "80"}, "wide.ans", 640, 400, ""},
      {"wider than the record, in 80 x 50", {"--columns=160", "--mode", "80x50"}, "wide.ans", 1280, 400, ""},
      {"no record", {}, "plain.ans", 640, 400, ""},
      {"132 for a file without a record", {"--columns", "132"}, "plain.ans", 1056, 400, ""},
      {"a record wider than a canvas", {}, "wider.ans", 4096, 400,
       "ansiscope: wider.ans: its record asks for more than 512 columns; drawn 512 wide\n"},
      {"the widest asked for", {"--columns", "512"}, "wider.ans", 4096, 400, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--png", "--force"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(c.file);
    std::string err;
    EXPECT_EQ(Run(args, err), 0) << err;
    EXPECT_EQ(err, c.err);
    DecodedPng png;
    std::string error;
    ASSERT_TRUE(DecodePng(ReadWholeFile(c.file + ".png"), png, error)) << error;
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
  }
}

// What standard error gets holds no control but its line ends, and no byte
// that is no part of valid UTF-8.
bool OnlyPlainText(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t unit = 0;
    const std::size_t length = DecodeUtf8At(text, at, unit);
    if (length == 0 || (unit < 0x20 && unit != '\n') || (unit >= 0x7F && unit < 0xA0)) return false;
    at += length;
  }
  return true;
}

TEST_F(PngExportTest, ControlsInNamesAreShownNotSent) {
  dir.Write("taken\x9b" "2J.ans", "a\r\n");
  dir.Write("taken\x9b" "2J.ans.png", "an older picture");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string shown;
  };
  const Case cases[] = {
      {"C0 in a missing file", {"--png", "evil\033]0;title\007.ans"}, "evil\\x1B]0;title\\x07.ans: cannot open"},
      {"C1 bytes in a missing file", {"--png", "evil\x9d" "0;title\x9c.ans"}, "evil\\x9D0;title\\x9C.ans: cannot open"},
      {"C1 in UTF-8 in a missing file",
       {"--png", "evil\xc2\x9d" "0;title\xc2\x9c.ans"},
       "evil\\xC2\\x9D0;title\\xC2\\x9C.ans: cannot open"},
      {"invalid UTF-8 in a missing file", {"--png", "bad\xff\xc3.ans"}, "bad\\xFF\\xC3.ans: cannot open"},
      {"C1 in the picture that is there", {"--png", "taken\x9b" "2J.ans"}, "taken\\x9B2J.ans.png exists"},
      {"C1 in an unknown option", {"--png", "--\x9b" "2J", "a.ans"}, "unknown option --\\x9B2J"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_NE(Run(c.args, err), 0) << c.name;
    EXPECT_TRUE(OnlyPlainText(err)) << c.name << ": " << testing::PrintToString(err);
    EXPECT_NE(err.find(c.shown), std::string::npos) << c.name << ": " << err;
  }
}

TEST_F(PngExportTest, AnOutDirectoryThatCannotTakeThePicturesIsSaidOnceBeforeAnyFile) {
  dir.Write("a.ans", "a\r\n");
  dir.Write("b.ans", "b\r\n");
  dir.MakeDirectory("closed");
  // Searchable by anyone, so that the closed directory can be tried as another user.
  std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
  std::filesystem::permissions(dir.Path() + "/closed", std::filesystem::perms(0555));
  struct Case {
    const char* name;
    std::string out;
    std::string line;
  };
  const Case cases[] = {
      {"missing", "missing", "ansiscope: cannot write into missing: No such file or directory\n"},
      {"missing below", "missing/deeper/", "ansiscope: cannot write into missing/deeper/: No such file or directory\n"},
      {"a file", "a.ans", "ansiscope: cannot write into a.ans: Not a directory\n"},
      {"not writable", "closed", "ansiscope: cannot write into closed: Permission denied\n"},
      {"a name with a control", "gone\x9b" "2J",
       "ansiscope: cannot write into gone\\x9B2J: No such file or directory\n"},
  };
  // Write permission binds nobody as root: try as an ordinary user.
  Unprivileged user;
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(Run({"--png", "--out", c.out, "a.ans", "missing.ans", "b.ans"}, err), 2) << c.name;
    EXPECT_EQ(err, c.line) << c.name;
  }
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"a.ans", "b.ans", "closed"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path() + "/closed"));
}

TEST_F(PngExportTest, ManyWorkersMakeTheSamePicturesAsOne) {
  dir.MakeDirectory("one");
  dir.MakeDirectory("many");
  std::vector<std::string> files;
  // File i has 10 + 3i lines, from 10 up to 79, and its own colours and text. The uneven sizes let
  // workers finish out of order, and a picture stored under another file's name would be noticed.
  for (int i = 0; i < 24; ++i) {
    const std::string name = "art" + std::to_string(i) + ".ans";
    std::string text;
    for (int line = 0; line < 10 + i * 3; ++line) {
      text += "\033[0;" + std::to_string(30 + (line + i) % 8) + ";" + std::to_string(40 + i % 8) + "m" + name +
              " line " + std::to_string(line) + "\r\n";
    }
    dir.Write(name, text);
    files.push_back(name);
  }
  // One failing file makes both runs end with 1 and gives their standard error a line to compare.
  files.push_back("missing.ans");
  std::vector<std::string> args = {"--png", "--tall"};
  args.insert(args.end(), files.begin(), files.end());
  std::vector<std::string> one = args, many = args;
  one.insert(one.end(), {"--jobs", "1", "--out", "one"});
  many.insert(many.end(), {"--jobs=4", "--out", "many"});
  std::string errOne, errMany;
  EXPECT_EQ(Run(one, errOne), 1);
  EXPECT_EQ(Run(many, errMany), 1);
  EXPECT_EQ(errMany, errOne);
  EXPECT_EQ(LineCount(errMany), 1) << errMany;
  for (int i = 0; i < 24; ++i) {
    const std::string name = "art" + std::to_string(i) + ".ans.png";
    const std::string picture = ReadWholeFile("one/" + name);
    EXPECT_FALSE(picture.empty()) << name;
    EXPECT_EQ(ReadWholeFile("many/" + name), picture) << name;
    DecodedPng png;
    std::string error;
    ASSERT_TRUE(DecodePng(picture, png, error)) << name << ": " << error;
    // Each text line takes 16 pixel rows in a tall picture, and the final line break adds none:
    // art0.ans has 10 lines, so 160 rows, and art23.ans has 79, so 1264.
    EXPECT_EQ(png.height, (10 + i * 3) * 16) << name;
  }
}

// A process's state letter and its parent, from /proc; false once it is gone.
bool ProcessStatus(pid_t pid, char& state, pid_t& parent) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  // "PID (NAME) STATE PPID ...", where the name may hold anything.
  const std::size_t end = line.rfind(')');
  if (end == std::string::npos) return false;
  std::istringstream rest(line.substr(end + 1));
  long ppid = 0;
  if (!(rest >> state >> ppid)) return false;
  parent = static_cast<pid_t>(ppid);
  return state != 'Z';
}

std::set<pid_t> ChildrenOf(pid_t parent) {
  std::set<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    char state = 0;
    pid_t ppid = 0;
    const auto pid = static_cast<pid_t>(std::stol(name));
    if (ProcessStatus(pid, state, ppid) && ppid == parent) children.insert(pid);
  }
  return children;
}

std::set<std::string> NamesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

bool AnyTemporary(const std::set<std::string>& names) {
  return std::any_of(names.begin(), names.end(), [](const std::string& name) { return name[0] == '.'; });
}

// Waits for `done` for at most `limit`; false when the limit passed first.
template <typename Condition>
bool WaitFor(std::chrono::seconds limit, Condition done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The workers of a batch whose parent is killed, and nothing else, end at
// once: they neither finish the pictures they were drawing nor leave their
// temporary files. This process takes them in when the parent is gone (a
// subreaper), so that it can see them end.
TEST_F(PngExportTest, WorkersEndWithTheirParentAndLeaveNoTemporaryPicture) {
  constexpr auto kLimit = std::chrono::seconds(60);
  dir.MakeDirectory("out");
  std::vector<std::string> args = {"--png", "--jobs", "2", "--out", "out"};
  // Long to draw and nothing to store: 256 MB that are holes.
  for (const char* name : {"one.ans", "two.ans", "three.ans", "four.ans"}) {
    dir.Write(name, "");
    std::filesystem::resize_file(name, std::uintmax_t{256} << 20);
    args.push_back(name);
  }
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const pid_t parent = ::fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) ::_exit(RunPngExport(args));

  std::set<pid_t> workers;
  const bool drawing = WaitFor(kLimit, [&] {
    workers = ChildrenOf(parent);
    return workers.size() == 2 && AnyTemporary(NamesIn("out"));
  });
  EXPECT_TRUE(drawing) << "the two workers were not seen drawing within " << kLimit.count() << " s";
  // Held where they are, so that nothing is finished between the look at
  // the pictures and the kill.
  for (pid_t worker : workers) ::kill(worker, SIGSTOP);
  const bool stopped = WaitFor(kLimit, [&] {
    return std::all_of(workers.begin(), workers.end(), [](pid_t worker) {
      char state = 0;
      pid_t ppid = 0;
      return !ProcessStatus(worker, state, ppid) || state == 'T' || state == 't';
    });
  });
  EXPECT_TRUE(stopped) << "the workers did not stop within " << kLimit.count() << " s";
  std::set<std::string> finished;
  for (const std::string& name : NamesIn("out")) {
    if (name[0] != '.') finished.insert(name);
  }

  ::kill(parent, SIGKILL);
  int status = 0;
  EXPECT_EQ(::waitpid(parent, &status, 0), parent);
  // Every worker is this process's child now, the ones not seen as well.
  const std::set<pid_t> orphans = ChildrenOf(::getpid());
  EXPECT_EQ(orphans, workers);
  for (pid_t worker : orphans) ::kill(worker, SIGCONT);
  for (pid_t worker : orphans) {
    const bool ended = WaitFor(kLimit, [&] { return ::waitpid(worker, &status, WNOHANG) == worker; });
    EXPECT_TRUE(ended) << "worker " << worker << " still runs " << kLimit.count() << " s after its parent was killed";
    if (!ended) {
      ::kill(worker, SIGKILL);
      ::waitpid(worker, &status, 0);
    }
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_EQ(NamesIn("out"), finished) << "the pictures after the kill are those finished before it, and no temporary";
}

// An archive stands for its art: each member's picture is the picture of
// the same file on disk, under the member's name in a folder named after
// the archive (in --out DIR, or NAME-png beside it), its folders kept;
// pictures there are replaced only with --force.
TEST_F(PngExportTest, AnArchiveDrawsItsArtIntoAFolderOfItsName) {
  dir.MakeDirectory("in/sub");
  dir.MakeDirectory("out");
  dir.Write("in/ART.ANS", "\x1b[1;31mred\r\n");
  dir.Write("in/sub/NOTE.Nfo", "note\r\n");
  dir.Write("in/sub/TUNE.MOD", "no art");
  ASSERT_TRUE(RunIn(dir.Path() + "/in", PackCommand("zip", dir.Path() + "/pack.zip", "ART.ANS sub")));
  std::string err;
  ASSERT_EQ(Run({"--png", "--jobs", "1", "in/ART.ANS", "in/sub/NOTE.Nfo"}, err), 0) << err;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string folder;
  };
  const Case cases[] = {
      {"into --out", {"--png", "pack.zip", "--out", "out"}, "out/pack.zip"},
      {"beside the archive", {"--png", "pack.zip"}, "pack.zip-png"},
      {"a folder of it", {"--png", "pack.zip/sub", "--out", "out"}, "out/sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.args, err), 0) << err;
    EXPECT_EQ(err, "");
    const bool whole = c.folder != "out/sub";
    if (whole) {
      EXPECT_EQ(ReadWholeFile(dir.Path() + "/" + c.folder + "/ART.ANS.png"), ReadWholeFile(dir.Path() + "/in/ART.ANS.png"));
    }
    const std::string note = c.folder + (whole ? "/sub" : "") + "/NOTE.Nfo.png";
    EXPECT_EQ(ReadWholeFile(dir.Path() + "/" + note), ReadWholeFile(dir.Path() + "/in/sub/NOTE.Nfo.png")) << note;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/" + c.folder + (whole ? "/sub" : "") + "/TUNE.MOD.png"));
    // Again: the pictures are there, and only --force replaces them.
    EXPECT_EQ(Run(c.args, err), 1);
    EXPECT_NE(err.find("exists (--force replaces it)"), std::string::npos) << err;
    std::vector<std::string> forced = c.args;
    forced.push_back("--force");
    EXPECT_EQ(Run(forced, err), 0) << err;
  }
  // A link where a folder of pictures would go is not followed.
  std::filesystem::create_directory(dir.Path() + "/elsewhere");
  std::filesystem::create_directory_symlink(dir.Path() + "/elsewhere", dir.Path() + "/out/linked.zip");
  std::filesystem::copy_file(dir.Path() + "/pack.zip", dir.Path() + "/linked.zip");
  EXPECT_EQ(Run({"--png", "linked.zip", "--out", "out"}, err), 1);
  EXPECT_NE(err.find("linked.zip: cannot make out/linked.zip: Not a directory"), std::string::npos) << err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path() + "/elsewhere"));
}

// A file that begins as an archive does but cannot be listed is said to be
// damaged; it is not drawn as art of its own bytes.
TEST_F(PngExportTest, ADamagedArchiveIsSaidToBeSoAndNotDrawn) {
  dir.Write("broken.zip", std::string("PK\x03\x04") + "garbage garbage garbage");
  std::string err;
  EXPECT_EQ(Run({"--png", "broken.zip"}, err), 1);
  EXPECT_EQ(err, "ansiscope: broken.zip: cannot open it: damaged archive\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/broken.zip.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/broken.zip-png"));
}

TEST_F(PngExportTest, MissingFontsEndWithCodeOneAndSayWhere) {
  dir.Write("a.ans", "a\r\n");
  // Points the font search at the scratch directory, which holds just a.ans, so loading fails even
  // where the fonts are installed.
  setenv("ANSISCOPE_FONT_DIR", dir.Path().c_str(), 1);
  std::string err;
  EXPECT_EQ(Run({"--png", "a.ans"}, err), 1);
  EXPECT_EQ(LineCount(err), 1) << err;
  EXPECT_NE(err.find("console-data"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists("a.ans.png"));
}

}  // namespace
