/*
 * Runs the ChangeDirectory and ChangeFileMask dialogs against a scripted console and checks what
 * they return, what they leave on the screen and which folder is current afterwards. Keys are
 * queued before the call, because the dialog runs to its end inside it. Refusals are recognised by
 * the host's clock or by the script: a refused name needs a second, later Enter to close the
 * dialog. The working directory belongs to the whole process, so the tables of cases set their
 * starting folder again for each case.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/change_directory.h"
#include "files/change_file_mask.h"
#include "platform/machine/console.h"
#include "platform/machine/folder.h"
#include "platform/machine/pump.h"
#include "scratch_directory.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"
#include "support/zip_writer.h"

namespace {

using std::chrono::milliseconds;

// Asks the system rather than the program, so inside an archive it differs from CurrentFolder. A
// failing getcwd gives an empty string.
std::string WorkingDirectory() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) ? path : "";
}

// What row 13 showed at each timer tick while the dialog ran.
struct Row13Sampler {
  struct Sample {
    milliseconds at;
    std::string text;
    int foreground;
  };
  // Static, because the timer handler is a plain function without an object to reach these
  // through.
  static inline ScriptedHost* host = nullptr;
  static inline InterruptHandler chained = nullptr;
  static inline std::vector<Sample> samples;
  // Columns 27 to 43 are 17 cells, the exact length of "No Such Directory". The low four bits of
  // the attribute are the foreground colour. The earlier handler is called last, so the timer work
  // it did goes on.
  static void Tick() {
    samples.push_back({host->Elapsed(), ScreenText(13, 27, 43), AttributeAt(27, 13) & 0x0F});
    if (chained) chained();
  }
  // The host is set before the vector, since Tick uses it at once, and the old vector is saved
  // before it is replaced. Pair each call with Remove: a second Install in a row would save Tick
  // as its own predecessor, and Tick would then call itself without end.
  static void Install(ScriptedHost& h) {
    host = &h;
    samples.clear();
    chained = GetTimerVector();
    SetTimerVector(&Tick);
  }
  static void Remove() { SetTimerVector(chained); }
};

class ChangeDialogsTest : public ScriptedConsoleTest {
 protected:
  // Settings are reset for each test so that none depends on what an earlier one changed.
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ASSERT_TRUE(scratch.Ready());
    ResetProgramSettings();
  }
  ScratchDirectory scratch;
};

TEST_F(ChangeDialogsTest, EnterAloneKeepsTheDirectoryAndShowsBoth) {
  host.Type("\r");
  // The dialog must overwrite this text; were it left alone, the comparison below would fail.
  std::string current = "stale";
  ChangeDirectory("/the/start", current);
  EXPECT_EQ(WorkingDirectory(), scratch.Path());
  EXPECT_EQ(current, scratch.Path());
  EXPECT_EQ(ScreenText(9, 27, 36), "/the/start");
  // Text starts at column 27, so n characters end at column 26 + n: the 10 of "/the/start" fill
  // columns 27 to 36.
  EXPECT_EQ(ScreenText(11, 27, 26 + static_cast<int>(current.size())), current);
  EXPECT_EQ(AttributeAt(27, 9) & 0x0F, 15);
  EXPECT_EQ(AttributeAt(27, 11) & 0x0F, 15);
}

TEST_F(ChangeDialogsTest, AnUnknownDirectoryIsRefusedFor750MsAndAskedAgain) {
  // The refusal starts at 100 ms and its message stands for 750 ms, until 850. The second Enter,
  // at 2000 ms, closes the dialog.
  host.TypeAt(milliseconds(100), "NOSUCHDIR\r");
  host.TypeAt(milliseconds(2000), "\r");
  Row13Sampler::Install(host);
  std::string current;
  ChangeDirectory(scratch.Path(), current);
  Row13Sampler::Remove();
  EXPECT_EQ(WorkingDirectory(), scratch.Path());
  EXPECT_EQ(host.Elapsed(), milliseconds(2000));
  int shown = 0, cleared = 0;
  for (const auto& sample : Row13Sampler::samples) {
    // The two windows stop 10 ms short of the changes at 100 and 850 ms, so a tick that falls
    // right on a change is not judged.
    if (sample.at > milliseconds(110) && sample.at < milliseconds(840)) {
      ++shown;
      EXPECT_EQ(sample.text, "No Such Directory") << sample.at.count();
      EXPECT_EQ(sample.foreground, 12) << sample.at.count();
    }
    if (sample.at > milliseconds(860) && sample.at < milliseconds(1990)) {
      ++cleared;
      EXPECT_EQ(sample.text, std::string(17, ' ')) << "the input line is empty again at " << sample.at.count();
    }
  }
  // Without these counts the test would pass when no tick fell into a window at all.
  EXPECT_GT(shown, 10);
  EXPECT_GT(cleared, 10);
  EXPECT_EQ(current, scratch.Path()) << "the current directory is read once, when the dialog opens";
}

TEST_F(ChangeDialogsTest, TypedDirectoriesAreMadeCurrent) {
  scratch.MakeDirectory("sub/deeper");
  scratch.MakeDirectory("caf\xC3\xA9");
  // An empty "becomes" stands for the scratch directory itself: from sub/deeper, "..\.." climbs
  // two levels back to it.
  const struct {
    const char* from;  // relative to the scratch directory
    std::string typed;
    std::string becomes;
  } cases[] = {
      {"sub", "..", ""},
      {"", "sub", "/sub"},
      {"", "sub\\deeper", "/sub/deeper"},
      {"sub/deeper", "..\\..", ""},
      {"", scratch.Path() + "/sub", "/sub"},
      {"", "caf\x82", "/caf\xC3\xA9"},  // typed in CP437, found in UTF-8
  };
  for (const auto& c : cases) {
    ASSERT_EQ(chdir((scratch.Path() + "/" + c.from).c_str()), 0);
    host.Type(c.typed + "\r");
    std::string current;
    ChangeDirectory(scratch.Path(), current);
    EXPECT_EQ(WorkingDirectory(), scratch.Path() + c.becomes) << c.typed;
    EXPECT_TRUE(host.ScriptDone()) << c.typed << " was refused";
  }
}

// An archive, or a folder inside one, is entered as a directory is, and
// then shown as the current directory; the working directory is the real
// one that holds the archive.
TEST_F(ChangeDialogsTest, ArchivesAndTheirFoldersAreEnteredAsDirectories) {
  scratch.MakeDirectory("packs/real");
  ZipWriter zip;
  zip.Add({"sub/deeper/ART.ANS", "x"});
  zip.Add({"TOP.ANS", "x"});
  scratch.Write("packs/pack.zip", zip.Bytes());
  scratch.Write("packs/text.zip", "no archive");
  const std::string packs = scratch.Path() + "/packs";
  // Paths relative to packs.
  const struct {
    // "current" is the folder the program reports and "working" the system's. After "pack.zip\sub"
    // they are packs/pack.zip/sub and packs. A refused name leaves both as they were.
    const char* name;
    std::string from;  // entered first
    std::string typed;
    std::string current;  // afterwards
    std::string working;
    bool refused;
  } cases[] = {
      {"the archive", "", "pack.zip", "/pack.zip", "", false},
      {"a folder in it", "", "pack.zip\\sub", "/pack.zip/sub", "", false},
      {"from its folder, further down", "pack.zip/sub", "deeper", "/pack.zip/sub/deeper", "", false},
      {"up inside it", "pack.zip/sub/deeper", "..\\..", "/pack.zip", "", false},
      {"up out of it", "pack.zip/sub", "../..", "", "", false},
      {"from it into a real directory", "pack.zip", "../real", "/real", "/real", false},
      {"absolute", "real", packs + "/pack.zip/sub", "/pack.zip/sub", "", false},
      {"a folder it lacks", "", "pack.zip/none", "", "", true},
      {"a member that is no folder", "pack.zip", "TOP.ANS", "/pack.zip", "", true},
      {"a file that is no archive", "", "text.zip", "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(EnterFolder(packs), 0);
    // Resolved from packs, which the line before made current; "." stays there when a case has no
    // folder to enter first.
    ASSERT_EQ(EnterFolder(c.from.empty() ? "." : c.from), 0);
    host.Type(c.typed + "\r");
    // The clock runs on from case to case, so the second Enter is timed from now. It comes after
    // the refusal message has gone and keeps the current folder.
    if (c.refused) host.TypeAt(host.Elapsed() + milliseconds(2000), "\r");
    std::string current;
    ChangeDirectory(scratch.Path(), current);
    EXPECT_EQ(CurrentFolder(), packs + c.current);
    EXPECT_EQ(WorkingDirectory(), packs + c.working);
    EXPECT_TRUE(host.ScriptDone());
    // The next dialog shows it as the current directory.
    host.Type("\r");
    // Enter alone changes nothing, so this call only reports and draws the folder that the first
    // one left.
    ChangeDirectory(scratch.Path(), current);
    EXPECT_EQ(current, packs + c.current);
    EXPECT_EQ(ScreenText(11, 27, 26 + static_cast<int>(current.size())), current);
  }
  EXPECT_EQ(EnterFolder(scratch.Path()), 0);
}

// Sets HOME (or unsets it) for one test and puts it back after.
class HomeSetting {
 public:
  explicit HomeSetting(const char* value) {
    // Copied into a string of its own, because the pointer from getenv may not survive the setenv
    // that follows.
    if (const char* old = std::getenv("HOME")) old_ = old;
    if (value) {
      setenv("HOME", value, 1);
    } else {
      unsetenv("HOME");
    }
  }
  ~HomeSetting() {
    if (old_) {
      setenv("HOME", old_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }
  // A copy would put the old value back when it is destroyed, while the original is still meant to
  // be in force.
  HomeSetting(const HomeSetting&) = delete;
  HomeSetting& operator=(const HomeSetting&) = delete;

 private:
  // Empty optional means HOME was not set, which is different from set to an empty string.
  std::optional<std::string> old_;
};

TEST_F(ChangeDialogsTest, ALeadingTildeIsTheHomeDirectory) {
  const std::string home = scratch.Path() + "/home";
  scratch.MakeDirectory("home/art/new");
  scratch.MakeDirectory("here/~art");
  // A real directory named "~" lies in the starting folder, so a bare "~" could lead to either;
  // the home directory has to win, and "./~" reaches the other.
  scratch.MakeDirectory("here/~");
  const HomeSetting setting(home.c_str());
  const struct {
    std::string typed;
    std::string becomes;  // "" when it is refused
  } cases[] = {
      {"~", home},
      {"~/", home},
      {"~/art", home + "/art"},
      {"~\\art\\new", home + "/art/new"},
      {"~art", scratch.Path() + "/here/~art"},  // a name of its own, not a user's home
      {"./~", scratch.Path() + "/here/~"},
      {"~/nosuch", ""},
      {"~nosuch", ""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(chdir((scratch.Path() + "/here").c_str()), 0);
    const milliseconds start = host.Elapsed();
    host.Type(c.typed + "\r");
    if (c.becomes.empty()) host.TypeAt(start + milliseconds(1000), "\r");  // asked again: keep
    std::string current;
    ChangeDirectory(scratch.Path(), current);
    EXPECT_EQ(WorkingDirectory(), c.becomes.empty() ? scratch.Path() + "/here" : c.becomes) << c.typed;
    // An accepted name closes the dialog with no time passing; a refused one waits for the Enter
    // at 1000 ms. The exact difference tells the two apart.
    EXPECT_EQ(host.Elapsed() - start, milliseconds(c.becomes.empty() ? 1000 : 0)) << c.typed;
    EXPECT_TRUE(host.ScriptDone()) << c.typed;
  }
}

TEST_F(ChangeDialogsTest, WithoutHomeTheTildeIsTheUsersEntry) {
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  std::error_code error;
  if (!std::filesystem::is_directory(user->pw_dir, error)) GTEST_SKIP() << "no home directory " << user->pw_dir;
  // getcwd reports a path with its symbolic links resolved, so the expected one is resolved too.
  // Taking it as a string here also matters because getpwuid may reuse its storage on a later
  // call.
  const std::string expected = std::filesystem::canonical(user->pw_dir).string();
  // The cast gives both list elements the type const char*; a bare nullptr beside "" would leave
  // the list without a single type.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    ASSERT_EQ(chdir(scratch.Path().c_str()), 0);
    // Declared inside the loop, so HOME is put back before the next value is tried.
    const HomeSetting setting(value);
    host.Type("~\r");
    std::string current;
    ChangeDirectory(scratch.Path(), current);
    EXPECT_EQ(WorkingDirectory(), expected) << (value ? "HOME empty" : "HOME unset");
    EXPECT_TRUE(host.ScriptDone());
  }
}

TEST_F(ChangeDialogsTest, DriveLettersNameNoDirectoryHere) {
  // With this directory present, "C:C" would succeed if the drive letter were merely dropped. All
  // five names must be refused instead.
  scratch.MakeDirectory("C");
  for (const char* typed : {"Q:", "c:", "C:\\", "C:C", "1:"}) {
    const milliseconds start = host.Elapsed();
    host.Type(std::string(typed) + "\r");
    host.TypeAt(start + milliseconds(1000), "\r");
    std::string current;
    ChangeDirectory(scratch.Path(), current);
    EXPECT_EQ(WorkingDirectory(), scratch.Path()) << typed;
    EXPECT_EQ(host.Elapsed() - start, milliseconds(1000)) << typed << " was not refused";
  }
}

TEST_F(ChangeDialogsTest, DirectoryNamesShowAsGlyphsAndKeepTheirEndWhenLong) {
  const std::string odd = scratch.Path() + "/caf\xC3\xA9\x1b[2J\x07";
  std::filesystem::create_directories(odd);
  ASSERT_EQ(chdir(odd.c_str()), 0);
  host.Type("\r");
  std::string current;
  ChangeDirectory("/start", current);
  EXPECT_EQ(current, odd);
  // The two UTF-8 bytes of the accented letter take one cell, 0x82 in CP437, so the text is one
  // cell shorter than the path. Escape and bell take a cell each and are not acted on, while
  // current keeps the path's own bytes.
  const std::string cells = scratch.Path() + "/caf\x82\x1b[2J\x07";
  EXPECT_EQ(ScreenText(11, 27, 26 + static_cast<int>(cells.size())), cells);
  EXPECT_EQ(host.bells, 0);

  // The field runs from column 27 to 80, 54 cells. The part added here is 1 + 40 + 15 = 56
  // characters, so the path is too long whatever the scratch directory is called. The 15 of
  // "/last-directory" then end the row at columns 66 to 80.
  const std::string deep = scratch.Path() + "/" + std::string(40, 'd') + "/last-directory";
  std::filesystem::create_directories(deep);
  ASSERT_EQ(chdir(deep.c_str()), 0);
  host.Type("\r");
  ChangeDirectory(deep, current);
  for (int row : {9, 11}) {
    EXPECT_EQ(ScreenText(row, 27, 29), "...") << row;
    EXPECT_EQ(ScreenText(row, 66, 80), "/last-directory") << row;
  }
  EXPECT_EQ(ScreenText(10, 26, 42), "Current Directory") << "a long directory ran onto the next row";
  EXPECT_EQ(ScreenText(12, 26, 51), "New Directory <CR>=Current");
}

TEST_F(ChangeDialogsTest, FileMaskIsKeptOrReplacedAsTyped) {
  // Enter alone keeps the old mask. Of 20 letters typed the first 12 stay, Escape drops what was
  // typed before it, and backspace takes one character: "*.an" becomes "*.a", then "si" makes
  // "*.asi". A folder in front of the mask is kept as typed.
  const struct {
    const char* typed;
    const char* result;
  } cases[] = {{"\r", "*.ans"},
               {"*.TXT\r", "*.TXT"},
               {"ABCDEFGHIJKLMNOPQRST\r", "ABCDEFGHIJKL"},
               {"abc\x1b*.x\r", "*.x"},
               {"*.an\bsi\r", "*.asi"},
               {"art\\*.ans\r", "art\\*.ans"}};
  for (const auto& c : cases) {
    host.Type(c.typed);
    EXPECT_EQ(ChangeFileMask("*.ans"), c.result) << c.typed;
    // Row 9 still shows the mask passed in, even when another one was returned.
    EXPECT_EQ(ScreenText(9, 25, 29), "*.ans");
    EXPECT_EQ(AttributeAt(25, 9) & 0x0F, 15);
    EXPECT_EQ(ScreenText(8, 24, 40), "Current File Mask");
  }
}

}  // namespace
