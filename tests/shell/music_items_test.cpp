/*
 * Drives the music entries of the menu with keys scripted on a virtual clock and checks which
 * module, settings and directory remain afterwards. The fixture enters a scratch directory before
 * start-up, so that directory is both the one listed and the one shut-down returns to. Keys must
 * be queued before MainLoop, which runs until a scripted Esc and y leave it or until a ProgramExit
 * is thrown out of it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/audio/mod_player.h"
#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "shell/program.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"
#include "support/tiny_module.h"

namespace {

namespace fs = std::filesystem;

std::string WorkingDirectory() {
  char path[PATH_MAX];
  // A failed getcwd gives an empty string, and the chdir to it in TearDown then fails the test.
  return getcwd(path, sizeof path) ? path : "";
}

// The program started in a directory that holds one module.
class MusicItemsTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    home_ = WorkingDirectory();
    dir_ = fs::path(testing::TempDir()) / ("music_items_" + std::to_string(::getpid()));
    // The name depends only on the process id, so tests in one process share it and must not
    // inherit files such as sub/other.mod.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    WriteBytes("song.mod", BuildTinyModule({.rows = 64}));
    StartUp();
  }
  void TearDown() override {
    ShutDownQuietly();
    // Leave the directory before it is removed; otherwise the next test's getcwd would have no
    // valid directory to report.
    ASSERT_EQ(chdir(home_.c_str()), 0);
    fs::remove_all(dir_);
    ScriptedConsoleTest::TearDown();
  }
  std::string home_;
  fs::path dir_;
};

TEST_F(MusicItemsTest, F6PlaysAndStopsAndTheMusicGoesOnInTheMenu) {
  host.ExtendedKeyAt(Milliseconds(100), 64);  // F6
  host.TypeAt(Milliseconds(400), "p");
  host.TypeAt(Milliseconds(800), "\r");
  host.TypeAt(Milliseconds(1200), "a");
  host.TypeAt(Milliseconds(1600), "\r");
  host.TypeAt(Milliseconds(2000), "y");
  host.KeyAt(Milliseconds(4000), 27);  // Esc on the menu: the exit dialog
  host.TypeAt(Milliseconds(4500), "y");
  MainLoop();
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_TRUE(ModuleLoaded()) << "still playing when the loop ends";
  EXPECT_EQ(Settings.MenuSelection, 13);
  try {
    ShutDown(0);
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_FALSE(ModuleLoaded()) << "shut-down stops the music";
}

TEST_F(MusicItemsTest, F6ThenSStopsTheMusic) {
  std::uint16_t result = 99;
  LoadAndPlayModule("song.mod", kSoundBlasterDevice, 8000, 0, kLoopForever, result);
  ASSERT_EQ(result, kModulePlaying);
  host.ExtendedKeyAt(Milliseconds(100), 64);
  host.TypeAt(Milliseconds(400), "s");
  host.KeyAt(Milliseconds(1000), 27);
  host.TypeAt(Milliseconds(1500), "y");
  MainLoop();
  EXPECT_FALSE(ModuleLoaded());
  EXPECT_TRUE(host.ScriptDone());
}

// Start-up sets the volume to 255, so the 0 found at the end can only come from Home followed by
// Enter in the dialog.
TEST_F(MusicItemsTest, F9StoresTheVolumeThatF6StartsTheNextModuleAt) {
  host.ExtendedKeyAt(Milliseconds(100), 67);  // F9
  host.ExtendedKeyAt(Milliseconds(400), 71);  // Home: 0 %
  host.KeyAt(Milliseconds(800), 13);
  host.KeyAt(Milliseconds(1500), 27);
  host.TypeAt(Milliseconds(2000), "y");
  MainLoop();
  EXPECT_EQ(Settings.ModVolume, 0u);
  EXPECT_EQ(Settings.MenuSelection, 13);
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(MusicItemsTest, NoSoundEndsTheProgramThroughShutDownWithCodeOne) {
  std::uint16_t result = 99;
  LoadAndPlayModule("song.mod", kSoundBlasterDevice, 8000, 0, kLoopForever, result);
  // The list is of the current directory, which is no longer the start-up one.
  fs::create_directory(dir_ / "sub");
  WriteBytes((dir_ / "sub" / "other.mod").string(), BuildTinyModule({.rows = 64}));
  ASSERT_EQ(chdir((dir_ / "sub").c_str()), 0);
  host.ExtendedKeyAt(Milliseconds(100), 64);
  host.TypeAt(Milliseconds(400), "p");
  host.TypeAt(Milliseconds(800), "\r");
  host.TypeAt(Milliseconds(1200), "p");
  // Read after start-up, so this is the handler that shut-down has to replace.
  const InterruptHandler saverTimer = GetTimerVector();
  // Stays -1 if the loop returns normally, which keeps that case apart from an exit with code 1.
  int code = -1;
  try {
    MainLoop();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(ModuleLoaded());
  EXPECT_NE(GetTimerVector(), saverTimer) << "the saver's timer hook is taken out";
  // getcwd reports a path with symbolic links resolved, and the temporary directory may be reached
  // through one, so the expected side is made canonical too.
  EXPECT_EQ(fs::path(WorkingDirectory()), fs::canonical(dir_)) << "the start-up directory is current again";
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_FALSE(Screen().CursorHidden());
}

}  // namespace
