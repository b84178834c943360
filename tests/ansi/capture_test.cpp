#include "ansi/capture.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The screen as it stood when the Enter that ends the viewer arrived.
ScreenModel gScreenAtEnter;
bool gEnterSeen = false;
InterruptHandler gBiosKeyboard = nullptr;
void WatchEnter() {
  if (CurrentKeyEvent().ascii == '\r' && !gEnterSeen) {
    gScreenAtEnter = Screen();
    gEnterSeen = true;
  }
  gBiosKeyboard();
}

// The rows that showed a failure message, as the timer hook saw them.
std::vector<std::string> gMessageRows;
InterruptHandler gBiosTimer = nullptr;
void WatchTick() {
  for (int row = 1; row <= ScreenRows(); ++row) {
    const std::string text = ScreenRowText(row);
    if (text.find("Cannot ") != std::string::npos) gMessageRows.push_back(text);
  }
  gBiosTimer();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string MemoryBytes(std::size_t count) {
  const std::uint8_t* cells = Screen().cells.data();
  return std::string(reinterpret_cast<const char*>(cells), count);
}

// Bytes that differ from cell to cell, so that a shifted or swapped byte shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256 + 1) & 0xFF);
  return bytes;
}

class CaptureTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ResetProgramSettings();
    std::string pattern = (fs::path(testing::TempDir()) / "ansiscope_capture_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::permissions(dir_, fs::perms(0755));  // searchable when a test runs as another user
    previous_ = fs::current_path();
    fs::current_path(dir_);

    gEnterSeen = false;
    gMessageRows.clear();
    gBiosKeyboard = GetKeyboardVector();
    SetKeyboardVector(WatchEnter);
    gBiosTimer = GetTimerVector();
    SetTimerVector(WatchTick);
  }

  void TearDown() override {
    fs::current_path(previous_);
    fs::permissions(dir_, fs::perms(0755));
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    ScriptedConsoleTest::TearDown();
  }

  // Shows `name` and presses Enter `after` later.
  void View(const std::string& name, milliseconds after = milliseconds(100)) {
    gEnterSeen = false;
    Settings.ViewedCaptureFile = name;
    host.KeyAt(host.Elapsed() + after, '\r');
    ShowCapture(Settings.VideoMode);
  }

  fs::path dir_;
  fs::path previous_;
};

TEST_F(CaptureTest, SnapshotIsTheCellMemoryFromItsStart) {
  struct Case {
    int mode;
    std::size_t bytes;
  };
  // 2 and 0 are monochrome modes, 0 and 1 have 40 columns: whatever the
  // screen, 2000 cells are written from the start, 4000 in 80 x 50.
  const Case cases[] = {{3, 4000}, {259, 8000}, {0, 4000}, {1, 4000}, {2, 4000}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    SetTextMode(c.mode);
    SetForeground(14);
    SetBackground(1);
    WriteText("Hi");
    SetForeground(28);  // light red, blinking
    SetBackground(0);
    GotoCell(ScreenColumns(), 2);
    WriteText("Z");
    GotoCell(1, ScreenRows());
    WriteText("_");

    TakeSnapshot(c.mode);

    const std::string name = "file" + std::to_string(number++) + ".cap";
    const std::string bytes = ReadWholeFile(name);
    ASSERT_EQ(bytes.size(), c.bytes);
    EXPECT_EQ(bytes, MemoryBytes(c.bytes));
    EXPECT_EQ(bytes.substr(0, 4), "H\x1Ei\x1E") << "character, then attribute";
    const std::size_t z = 2 * static_cast<std::size_t>(2 * ScreenColumns() - 1);
    EXPECT_EQ(bytes.substr(z, 2), "Z\x8C");
    const std::size_t bottom = 2 * static_cast<std::size_t>((ScreenRows() - 1) * ScreenColumns());
    EXPECT_EQ(bytes.substr(bottom, 2), "_\x8C");
    EXPECT_EQ(Settings.CaptureNumber, number);
  }
}

// Whatever has a name already keeps it, untouched: a capture of an earlier
// run, a read-only file, a link (followed or dangling), a directory.
TEST_F(CaptureTest, SnapshotTakesTheNextFreeNameAndReplacesNothing) {
  const fs::path outside = dir_ / "outside";
  fs::create_directory(outside);
  WriteFile(outside / "target", "linked to");
  WriteFile("file0.cap", "left by an earlier run");
  WriteFile("file1.cap", "read-only");
  fs::permissions("file1.cap", fs::perms(0444));
  fs::create_symlink(outside / "target", "file2.cap");
  fs::create_symlink(outside / "nothing", "file3.cap");
  fs::create_directory("file4.cap");
  WriteFile("file6.cap", "after a gap");

  SetForeground(14);
  WriteText("first");
  TakeSnapshot(3);
  EXPECT_EQ(ReadWholeFile("file5.cap"), MemoryBytes(4000));
  EXPECT_EQ(Settings.CaptureNumber, 6);
  WriteText(" second");
  TakeSnapshot(259);
  EXPECT_EQ(ReadWholeFile("file7.cap"), MemoryBytes(8000));
  EXPECT_EQ(Settings.CaptureNumber, 8);
  EXPECT_TRUE(gMessageRows.empty()) << "a taken name is no failure";

  EXPECT_EQ(ReadWholeFile("file0.cap"), "left by an earlier run");
  EXPECT_EQ(ReadWholeFile("file1.cap"), "read-only");
  EXPECT_EQ(ReadWholeFile(outside / "target"), "linked to");
  EXPECT_EQ(fs::read_symlink("file3.cap"), outside / "nothing");
  EXPECT_FALSE(fs::exists(outside / "nothing"));
  EXPECT_TRUE(fs::is_directory("file4.cap"));
  EXPECT_TRUE(fs::is_empty("file4.cap"));
  EXPECT_EQ(ReadWholeFile("file6.cap"), "after a gap");
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"file0.cap", "file1.cap", "file2.cap", "file3.cap",
                                                        "file4.cap", "file5.cap", "file6.cap", "file7.cap",
                                                        "outside"}))
      << "no temporary file is left";

  Settings.CaptureNumber = 117;
  TakeSnapshot(3);
  EXPECT_EQ(fs::file_size("file117.cap"), 4000u);
  EXPECT_EQ(Settings.CaptureNumber, 118);
}

// Copies of the program that start together in one directory all begin at
// file0.cap; each picture still gets a name of its own.
TEST_F(CaptureTest, CopiesSnapshottingInOneDirectoryKeepEveryPicture) {
  constexpr int kCopies = 8;
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> copies;
  for (int copy = 0; copy < kCopies; ++copy) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(gate[1]);
      char byte;
      while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
      }
      Screen().cells[0] = static_cast<std::uint8_t>('A' + copy);
      TakeSnapshot(3);
      ::_exit(0);
    }
    copies.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);  // lets them all go at once
  for (const pid_t pid : copies) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::vector<std::string> names;
  std::string firstCells;
  for (int number = 0; number < kCopies; ++number) {
    const std::string name = "file" + std::to_string(number) + ".cap";
    names.push_back(name);
    const std::string bytes = ReadWholeFile(name);
    EXPECT_EQ(bytes.size(), 4000u) << name;
    if (!bytes.empty()) firstCells.push_back(bytes[0]);
  }
  std::sort(firstCells.begin(), firstCells.end());
  EXPECT_EQ(firstCells, "ABCDEFGH") << "every copy's picture is there once";
  EXPECT_EQ(DirectoryNames(), names);
}

// Makes the calls that name a file without replacing one fail in this
// process as a file system that lacks them fails them: renameat2 with
// `renameError`, link and linkat with `linkError` (0: left alone). False
// where the filter cannot be installed.
bool RefuseNamingCalls(int renameError, int linkError) {
#if defined(__x86_64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  auto fail = [](int error) { return static_cast<std::uint32_t>(SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA)); };
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, fail(renameError)),
  };
  if (linkError != 0) {
#ifdef SYS_link
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_link, 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, fail(linkError)));
#endif
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, fail(linkError)));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Where the file system cannot rename without replacing, or has no hard
// links either, a snapshot still takes the next free name and replaces
// nothing. Each case runs in a child process whose calls are refused.
TEST_F(CaptureTest, SnapshotFallsBackWhereTheFileSystemLacksTheCalls) {
  struct Case {
    const char* what;
    int renameError;
    int linkError;
  };
  const Case cases[] = {
      {"no rename without replacing: a link", EINVAL, 0},
      {"a kernel without renameat2: a link", ENOSYS, 0},
      {"no hard links either: an exclusive create", EINVAL, EPERM},
      {"neither call exists: an exclusive create", ENOSYS, ENOSYS},
  };
  SetForeground(14);
  WriteText("fallback");
  const std::string picture = MemoryBytes(4000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(fs::current_path())) fs::remove_all(entry.path());
    WriteFile("file0.cap", "left by an earlier run");
    Settings.CaptureNumber = 0;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!RefuseNamingCalls(c.renameError, c.linkError)) ::_exit(2);
      // The filter is in force: without it a rename of a missing file
      // fails with ENOENT. (The C library reports ENOSYS as EINVAL.)
      if (::renameat2(AT_FDCWD, "a", AT_FDCWD, "b", RENAME_NOREPLACE) == 0 || errno == ENOENT) ::_exit(3);
      TakeSnapshot(3);
      ::_exit(Settings.CaptureNumber == 2 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no system call filter here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadWholeFile("file0.cap"), "left by an earlier run");
    EXPECT_EQ(ReadWholeFile("file1.cap"), picture);
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"file0.cap", "file1.cap"})) << "no temporary file is left";
  }
}

TEST_F(CaptureTest, SnapshotIsShownAgainInItsOwnMode) {
  struct Case {
    int snapshotMode;
    int viewedFrom;
    int shownRows;
  };
  const Case cases[] = {{3, 259, 25}, {259, 3, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE("snapshot in mode " + std::to_string(c.snapshotMode));
    fs::remove("file0.cap");
    Settings.CaptureNumber = 0;
    SetTextMode(c.snapshotMode);
    SetForeground(10);
    SetBackground(4);
    GotoCell(1, ScreenRows());
    WriteText("bottom row");
    TakeSnapshot(c.snapshotMode);
    const std::string bytes = ReadWholeFile("file0.cap");

    SetTextMode(c.viewedFrom);
    ClearScreen();
    host.TypeAt(host.Elapsed() + milliseconds(50), "typed");
    View("file0.cap");

    ASSERT_TRUE(gEnterSeen);
    EXPECT_EQ(gScreenAtEnter.mode.rows, c.shownRows);
    EXPECT_EQ(gScreenAtEnter.mode.columns, 80);
    const std::string shown(reinterpret_cast<const char*>(gScreenAtEnter.cells.data()), bytes.size());
    // The keys typed before Enter are echoed at the top left over the picture.
    EXPECT_EQ(shown.substr(0, 10), std::string("t\x07y\x07p\x07" "e\x07" "d\x07", 10));
    EXPECT_EQ(shown.substr(10), bytes.substr(10));
    EXPECT_EQ(CurrentMode(), 3);
    EXPECT_EQ(ScreenRows(), 25);
    EXPECT_EQ(ScreenRowText(25), std::string(80, ' '));
  }
}

TEST_F(CaptureTest, FortyColumnSnapshotIsShownAsAnEightyColumnPicture) {
  SetTextMode(1);
  GotoCell(1, 2);
  WriteText("second");
  TakeSnapshot(1);
  SetTextMode(3);
  View("file0.cap");
  ASSERT_TRUE(gEnterSeen);
  EXPECT_EQ(gScreenAtEnter.mode.columns, 80);
  // Two 40-cell rows of the picture share one screen row.
  EXPECT_EQ(gScreenAtEnter.CharAt(41, 1), 's');
  EXPECT_EQ(gScreenAtEnter.CharAt(46, 1), 'd');
}

TEST_F(CaptureTest, FileSizeAloneDecidesModeAndCells) {
  struct Case {
    std::size_t size;
    int startMode;
    int shownMode;
    bool modeSet;  // the viewer switched the mode, which cleared the memory
    std::size_t cells;
  };
  const Case cases[] = {
      {4000, 259, 3, true, 2000},
      {4000, 3, 3, true, 2000},
      {8000, 3, 259, true, 4000},
      {4001, 259, 259, false, 2000},  // not 4000: the mode stays, the odd byte is dropped
      {4001, 3, 3, false, 2000},
      {3, 259, 259, false, 1},
      {0, 3, 3, false, 0},
      {65536 + 4000, 259, 3, true, 2000},  // only the low 16 bits of the size count
      {65536, 3, 3, false, 0},
      {32767, 1, 1, false, 16383},
      {40000, 259, 259, false, 0},  // reads as a negative size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    const std::string bytes = Pattern(c.size);
    WriteFile("view.cap", bytes);
    fs::permissions("view.cap", fs::perms(0444));  // a read-only file can be shown
    SetTextMode(c.startMode);
    std::memset(Screen().cells.data(), 0xEE, Screen().cells.size());
    const milliseconds start = host.Elapsed();

    View("view.cap", milliseconds(300));

    EXPECT_EQ(host.Elapsed() - start, milliseconds(300)) << "waits for Enter";
    ASSERT_TRUE(gEnterSeen);
    EXPECT_EQ(gScreenAtEnter.mode.number, c.shownMode);
    const std::size_t stored = 2 * c.cells;
    const std::string shown(reinterpret_cast<const char*>(gScreenAtEnter.cells.data()), gScreenAtEnter.cells.size());
    EXPECT_EQ(shown.substr(0, stored), bytes.substr(0, stored));
    // The cell after the last one stored is untouched: cleared by a mode
    // switch, or still as it was.
    if (stored < shown.size()) {
      EXPECT_EQ(shown.substr(stored, 2), c.modeSet ? std::string(" \x07") : std::string("\xEE\xEE"));
    }
    EXPECT_EQ(CurrentMode(), 3);
    fs::remove("view.cap");
  }
}

TEST_F(CaptureTest, ViewerAndSnapshotsLeaveNoFileOpen) {
  WriteFile("view.cap", Pattern(4000));
  const int before = OpenDescriptors();
  for (int i = 0; i < 40; ++i) {
    TakeSnapshot(3);
    View(i % 2 == 0 ? "view.cap" : "gone.cap");
    ClearKeyBuffer();  // the Enter that a viewer that could not open was not waiting for
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

// A snapshot that cannot be written shows a message and the program goes
// on; no partial file is left, and an earlier file of that name stays whole.
TEST_F(CaptureTest, FailedSnapshotLeavesNoPartialFile) {
  SetForeground(14);
  WriteText("picture");
  const std::string picture = MemoryBytes(2 * kColourMemoryCells);

  struct Case {
    const char* what;
    std::string oldFile;  // contents of an existing file0.cap, or empty for none
    fs::perms oldPerms;
    fs::perms dirPerms;
    rlim_t sizeLimit;
    std::string message;
  };
  const Case cases[] = {
      {"read-only directory", "", fs::perms(0644), fs::perms(0555), RLIM_INFINITY,
       "Cannot write file0.cap: Permission denied"},
      {"a write that fails half way", "kept", fs::perms(0666), fs::perms(0777), 1000,
       "Cannot write file0.cap: File too large"},
  };
  ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit then fails with EFBIG
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(dir_, fs::perms(0755));
    for (const auto& entry : fs::directory_iterator(fs::current_path())) fs::remove(entry.path());
    if (!c.oldFile.empty()) {
      WriteFile("file0.cap", c.oldFile);
      fs::permissions("file0.cap", c.oldPerms);
    }
    fs::permissions(dir_, c.dirPerms);
    Settings.CaptureNumber = 0;
    gMessageRows.clear();
    host.Advance(milliseconds(100));
    const milliseconds start = host.Elapsed();

    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = std::min(previous.rlim_cur, c.sizeLimit);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    {
      Unprivileged user;
      TakeSnapshot(3);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &previous), 0);
    fs::permissions(dir_, fs::perms(0755));

    ASSERT_FALSE(gMessageRows.empty());
    EXPECT_NE(gMessageRows.front().find(c.message), std::string::npos) << gMessageRows.front();
    EXPECT_EQ(host.Elapsed() - start, milliseconds(1500));
    EXPECT_EQ(MemoryBytes(picture.size()), picture) << "the cells under the message are put back";
    EXPECT_EQ(Settings.CaptureNumber, 1) << "the next snapshot tries the next name";
    if (c.oldFile.empty()) {
      EXPECT_EQ(DirectoryNames(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"file0.cap"});
      EXPECT_EQ(ReadWholeFile("file0.cap"), c.oldFile);
    }
  }
  ::signal(SIGXFSZ, SIG_DFL);

  // With a read-only file0.cap left the next snapshot is written as file1.cap.
  fs::permissions("file0.cap", fs::perms(0444));
  Settings.CaptureNumber = 0;
  gMessageRows.clear();
  TakeSnapshot(3);
  EXPECT_TRUE(gMessageRows.empty());
  EXPECT_EQ(fs::file_size("file1.cap"), 4000u);
  EXPECT_EQ(ReadWholeFile("file0.cap"), "kept");
}

TEST_F(CaptureTest, CaptureThatCannotBeOpenedGivesAMessageAndReturns) {
  WriteFile("secret.cap", Pattern(4000));
  fs::permissions("secret.cap", fs::perms::none);
  fs::create_directory("folder.cap");
  struct Case {
    const char* what;
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {"gone since the scan", "gone.cap", "Cannot open gone.cap: No such file or directory"},
      {"no permission", "secret.cap", "Cannot open secret.cap: Permission denied"},
      {"a directory", "folder.cap", "Cannot open folder.cap: Is a directory"},
      {"control bytes in the name are shown as glyphs", "\x1b[2J\x07.cap",
       "Cannot open \x1b[2J\x07.cap: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetTextMode(3);
    gMessageRows.clear();
    host.Advance(milliseconds(100));
    const milliseconds start = host.Elapsed();
    const int bells = host.bells;
    Settings.ViewedCaptureFile = c.name;
    {
      Unprivileged user;  // a file's permissions bind root too
      ShowCapture(3);
    }
    EXPECT_EQ(host.Elapsed() - start, milliseconds(1500)) << "no Enter is waited for";
    ASSERT_FALSE(gMessageRows.empty());
    EXPECT_NE(gMessageRows.front().find(c.message), std::string::npos) << gMessageRows.front();
    EXPECT_EQ(host.bells, bells);
    EXPECT_EQ(CurrentMode(), 3);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(ScreenRowText(row), std::string(80, ' ')) << "row " << row;
  }
}

// A listed name that has become a pipe or a device since the scan neither
// hangs the viewer nor is read: it shows an empty picture, without a word,
// until Enter.
TEST_F(CaptureTest, ANameThatIsNoLongerAFileShowsAnEmptyPicture) {
  ASSERT_EQ(::mkfifo("pipe.cap", 0666), 0);
  fs::create_symlink("/dev/zero", "zero.cap");
  // A pipe that holds a picture, its writer gone.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string piped = Pattern(4000);
  ASSERT_EQ(::write(ends[1], piped.data(), piped.size()), static_cast<ssize_t>(piped.size()));
  ::close(ends[1]);
  struct Case {
    const char* what;
    std::string name;
  };
  const Case cases[] = {
      {"a named pipe without a writer", "pipe.cap"},
      {"a link to a device that never ends", "zero.cap"},
      {"a pipe with a picture in it", "/dev/fd/" + std::to_string(ends[0])},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetTextMode(3);
    gMessageRows.clear();
    Screen().cells[0] = 'X';  // the viewer draws nothing over what is there
    const milliseconds start = host.Elapsed();
    View(c.name, milliseconds(300));
    EXPECT_EQ(host.Elapsed() - start, milliseconds(300)) << "waits for Enter";
    ASSERT_TRUE(gEnterSeen);
    EXPECT_TRUE(gMessageRows.empty()) << gMessageRows.front();
    EXPECT_EQ(gScreenAtEnter.mode.number, 3);
    EXPECT_EQ(gScreenAtEnter.CharAt(1, 1), 'X');
    EXPECT_EQ(gScreenAtEnter.CharAt(2, 1), ' ');
  }
  ::close(ends[0]);
}

}  // namespace
