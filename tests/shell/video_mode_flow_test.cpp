#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "shell/program.h"
#include "state/program_settings.h"
#include "support/machine_reset.h"
#include "support/scripted_console.h"

namespace {

std::string WorkingDirectory() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) ? path : "";
}

// The screen's mode while a picture is on display, as the timer sees it.
struct DisplaySampler {
  static inline InterruptHandler chained = nullptr;
  static inline std::vector<int> modes;
  static inline bool wholeSeen = false;
  static void Tick() {
    if (Settings.DisplayActive) {
      modes.push_back(CurrentMode());
      if (ScreenRows() == 50 && ScreenText(1, 1, 3) == "TOP" && ScreenText(50, 1, 6) == "BOTTOM") wholeSeen = true;
    }
    if (chained) chained();
  }
  static void Install() {
    modes.clear();
    wholeSeen = false;
    chained = GetTimerVector();
    SetTimerVector(&Tick);
  }
};

class VideoModeFlowTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    home_ = WorkingDirectory();
    dir_ = std::filesystem::path(testing::TempDir()) / ("video_mode_flow_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // A picture whose last line stands on row 50, where a 25-row screen
    // has no row; the line end that closes the file comes after a move up,
    // so that it does not scroll the 50-row screen.
    std::ofstream(dir_ / "tall.ans", std::ios::binary) << "TOP\x1b[50HBOTTOM\x1b[A";
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    ShutDownQuietly();
    ASSERT_EQ(chdir(home_.c_str()), 0);
    std::filesystem::remove_all(dir_);
    ScriptedConsoleTest::TearDown();
  }
  std::string home_;
  std::filesystem::path dir_;
};

TEST_F(VideoModeFlowTest, TheModeChosenIsTheNextDisplaysAndTheMenuComesBackInEightyByTwentyFive) {
  struct Case {
    const char* name;
    std::string dialogKeys;
    int videoMode;  // after the dialog, and the display's mode
  };
  const Case cases[] = {
      {"5 Enter: 50 lines", "5\r", 259},
      {"5 Esc: the mode at entry", "5\x1b", 3},
      {"1 Enter: 40 columns mono", "1\r", 0},
      {"3 Enter: 80 columns mono", "3\r", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShutDownQuietly();
    host = ScriptedHost();
    ResetMachine(&host);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    StartUp();
    host.ExtendedKeyAt(Milliseconds(0), 66);  // F8: Change Video Mode
    host.TypeAt(Milliseconds(0), c.dialogKeys);
    host.ExtendedKeyAt(Milliseconds(2000), 61);  // F3: Display Ansi
    host.KeyAt(Milliseconds(3000), 13);          // pick tall.ans
    host.KeyAt(Milliseconds(5000), ' ');         // the finished picture: back to the list
    host.KeyAt(Milliseconds(6000), 27);          // leave the list
    host.KeyAt(Milliseconds(7000), 27);          // leave the program
    host.KeyAt(Milliseconds(7500), 'y');         // through the exit dialog
    DisplaySampler::Install();
    MainLoop();
    EXPECT_TRUE(host.ScriptDone());
    EXPECT_EQ(Settings.VideoMode, c.videoMode);
    EXPECT_EQ(Settings.MenuSelection, 13);
    ASSERT_FALSE(DisplaySampler::modes.empty()) << "nothing was displayed";
    for (int mode : DisplaySampler::modes) EXPECT_EQ(mode, c.videoMode);
    EXPECT_EQ(DisplaySampler::wholeSeen, c.videoMode == 259) << "the first line on row 1 and the last on row 50";
    EXPECT_EQ(CurrentMode(), 3) << "the menus run in 80 x 25 after the display";
    EXPECT_EQ(ScreenRows(), 25);
  }
}

TEST_F(VideoModeFlowTest, TheMenuOpensOnChangeVideoModeAfterTheDialog) {
  StartUp();
  host.ExtendedKey(66);  // F8
  host.Key(13);          // Enter: nothing changed
  host.KeyAt(Milliseconds(2000), 13);  // the menu opens on item 8: Enter opens the dialog again
  host.KeyAt(Milliseconds(3000), '5');
  host.KeyAt(Milliseconds(3500), 13);
  host.KeyAt(Milliseconds(5000), 27);
  host.KeyAt(Milliseconds(5500), 'y');
  MainLoop();
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_EQ(Settings.VideoMode, 259);
}

}  // namespace
