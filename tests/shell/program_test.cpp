/*
 * Checks what start-up sets, what shut-down restores, and how the main loop moves between the menu
 * and its dialogs. ProgramTest only records the directory, leaving each test free to disturb
 * settings or read interrupt vectors before it calls StartUp. MainLoopTest builds on it by
 * starting the program in an empty directory. Its tests queue keys at virtual times, run MainLoop
 * to its end, and then read the settings and the started child programs.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "platform/machine/run_program.h"
#include "shell/program.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

std::string WorkingDirectory() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) ? path : "";
}

class ProgramTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    home_ = WorkingDirectory();
  }
  // Shut-down comes first because it changes the current directory itself; the chdir after it has
  // the last word.
  void TearDown() override {
    ShutDownQuietly();
    ASSERT_EQ(chdir(home_.c_str()), 0);
    ScriptedConsoleTest::TearDown();
  }
  std::string home_;
};

// Three settings are first given values unlike their start values, so the test fails if StartUp
// merely leaves them alone.
TEST_F(ProgramTest, StartUpGivesEverySettingItsStartValue) {
  Settings.CharDelay = 9;
  Settings.AnsiMask = "*.txt";
  Settings.CaptureNumber = 4;
  StartUp();
  EXPECT_EQ(Settings.MouseEnabled, 0);
  EXPECT_EQ(Settings.DisplayActive, 0);
  EXPECT_EQ(Settings.ScreenSaved, 0);
  EXPECT_EQ(Settings.SaverActive, 0);
  EXPECT_EQ(Settings.ModVolume, 255u);
  EXPECT_EQ(Settings.CaptureNumber, 0);
  EXPECT_EQ(Settings.VideoMode, 3);
  // Five minutes of timer ticks at about 18.2 a second: 300 * 18.2 = 5460.
  EXPECT_EQ(Settings.SaverTicks, 5460);
  EXPECT_EQ(Settings.CharDelay, 0);
  EXPECT_EQ(Settings.MenuSelection, 1);
  EXPECT_EQ(Settings.AnsiMask, "*.ans");
  EXPECT_EQ(Settings.ModMask, "*.mod");
  EXPECT_EQ(Settings.StartDirectory, home_);
  EXPECT_EQ(Settings.CurrentDirectory, home_);
  EXPECT_EQ(Settings.MenuItems[0], "     Change Directory       ");
  EXPECT_EQ(Settings.MenuItems[12], "     Exit to Dos/Shell      ");
  // Equal widths keep the menu bar even: "Change Directory" is 5 blanks, 16 letters and 7 blanks,
  // which makes 28.
  for (const std::string& item : Settings.MenuItems) EXPECT_EQ(item.size(), 28u) << item;
  EXPECT_EQ(CurrentMode(), 3);
  EXPECT_EQ(ScreenColumns(), 80);
  EXPECT_EQ(ScreenRows(), 25);
  EXPECT_EQ(CurrentAttribute(), 0x0F) << "white on black after start-up";
}

TEST_F(ProgramTest, ShutDownRestoresDirectoryAndCursorAndEndsWithItsCode) {
  StartUp();
  const std::filesystem::path elsewhere = testing::TempDir();
  // This and the next three calls disturb the directory, cursor visibility, cursor position and
  // text mode; shut-down must undo the first three and keep the fourth.
  ASSERT_EQ(chdir(elsewhere.c_str()), 0);
  HideCursor();
  GotoCell(40, 12);
  SetTextMode(259);
  try {
    ShutDown(1);
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
  }
  EXPECT_EQ(WorkingDirectory(), home_);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_FALSE(Screen().CursorHidden());
  EXPECT_EQ(CurrentMode(), 259) << "the text mode is not changed at shut-down";
}

// Serves as a handler that differs from the one found before start-up; its count is not checked.
void RecordingTimerHook() { ++Settings.CaptureNumber; }

TEST_F(ProgramTest, ShutDownPutsBackTheVectorsFoundAtStartUp) {
  const InterruptHandler bios = GetTimerVector();
  StartUp();
  // Replaces whatever start-up installed, so shut-down has to write back the vector it saved
  // rather than rely on its own hook still being in place.
  SetTimerVector(RecordingTimerHook);
  try {
    ShutDown(0);
  } catch (const ProgramExit&) {
  }
  EXPECT_EQ(GetTimerVector(), bios);
}

}  // namespace

namespace {

class MainLoopTest : public ProgramTest {
 protected:
  void SetUp() override {
    // The base must record the home directory before the chdir below, or TearDown would return to
    // the directory that is about to be removed.
    ProgramTest::SetUp();
    empty_ = std::filesystem::path(testing::TempDir()) / ("main_loop_empty_" + std::to_string(::getpid()));
    std::filesystem::remove_all(empty_);
    std::filesystem::create_directories(empty_);
    ASSERT_EQ(chdir(empty_.c_str()), 0);
    StartUp();
  }
  void TearDown() override {
    // The base leaves the directory first, and only then can it be removed.
    ProgramTest::TearDown();
    std::filesystem::remove_all(empty_);
  }
  std::filesystem::path empty_;
};

TEST_F(MainLoopTest, EscOpensTheExitDialogWhoseYesEndsTheLoop) {
  host.Key(27);
  host.KeyAt(Milliseconds(1000), 'y');
  MainLoop();
  EXPECT_EQ(Settings.MenuChoice, 13);
  EXPECT_TRUE(host.ScriptDone());
}

// The last two keys prove the menu position: on another item, Enter would open something else and
// Y would not end the loop. The capital Y also shows that case does not matter.
TEST_F(MainLoopTest, NoInTheExitDialogGoesOnWithTheMenuOnItsLastItem) {
  host.Key(27);
  host.KeyAt(Milliseconds(1000), 'n');
  // The menu that follows opens on item 13: Enter there is the exit dialog again.
  host.KeyAt(Milliseconds(2000), 13);
  host.KeyAt(Milliseconds(3000), 'Y');
  MainLoop();
  EXPECT_EQ(Settings.MenuChoice, 13);
  EXPECT_EQ(Settings.MenuSelection, 13);
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(MainLoopTest, TheShellOfTheExitDialogRunsAndTheMenuComesBack) {
  host.Key(27);
  host.KeyAt(Milliseconds(1000), 's');
  // The gap of three seconds leaves the child time to run, so that this Esc reaches the menu and
  // not the shell.
  host.KeyAt(Milliseconds(4000), 27);
  host.KeyAt(Milliseconds(5000), 'y');
  MainLoop();
  ASSERT_EQ(host.children.size(), 1u);
  EXPECT_EQ(host.children[0].command.path, CommandInterpreterPath());
  EXPECT_EQ(Settings.MenuChoice, 13);
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(MainLoopTest, ExecuteOpensItsDialogAndEscThereReturnsToTheMenu) {
  host.ExtendedKey(62);  // F4
  host.KeyAt(Milliseconds(1000), 27);
  // The first Esc closes the Execute dialog; this one opens the exit dialog from the menu.
  host.KeyAt(Milliseconds(2000), 27);
  host.KeyAt(Milliseconds(3000), 'y');
  MainLoop();
  EXPECT_TRUE(host.children.empty());
  EXPECT_EQ(Settings.MenuSelection, 13);
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(MainLoopTest, DisplayAnsiInAnEmptyDirectoryShowsTheMessageThenTheMenu) {
  host.ExtendedKey(61);  // F3
  // No key is queued while the message shows, so it has to pass by itself for this Esc to act on
  // the menu.
  host.KeyAt(Milliseconds(5000), 27);
  host.KeyAt(Milliseconds(5500), 'y');
  MainLoop();
  EXPECT_EQ(Settings.MenuSelection, 13);
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(MainLoopTest, ChangeFileMaskStoresAtMostTwelveCharactersAndTheMenuReopensOnIt) {
  host.ExtendedKey(60);  // F2
  // Seventeen letters are typed and the first twelve, a to l, are kept; the surplus is dropped
  // without ending the entry.
  host.Type("abcdefghijklmnopq\r");
  // The menu that follows opens on item 2; Enter there opens the dialog
  // again, and Enter alone keeps the mask.
  host.KeyAt(Milliseconds(3000), 13);
  host.KeyAt(Milliseconds(4000), 13);
  host.KeyAt(Milliseconds(6000), 27);
  host.KeyAt(Milliseconds(6500), 'y');
  MainLoop();
  EXPECT_EQ(Settings.AnsiMask, "abcdefghijkl");
  EXPECT_TRUE(host.ScriptDone());
}

}  // namespace
