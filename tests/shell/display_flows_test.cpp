/*
 * Runs the two display flows, for pictures and for captures, from the file list to the shown file
 * and back, with keys scripted in advance on the host's clock. A flow returns only when it is
 * over, so what was on screen in between is caught by Sampler, which hooks the timer and copies
 * the top row on its ticks. The fixture gives the flows a temporary current directory and takes
 * the hook out before the base class tears down.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "shell/display_flows.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

using std::chrono::milliseconds;

std::string WorkingDirectory() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) ? path : "";
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the program showed between two keys, seen by the timer.
struct Sampler {
  // Static, because the timer vector takes a plain function that has no object to work on.
  static inline InterruptHandler chained = nullptr;
  static inline bool displayActiveSeen = false;
  static inline std::vector<std::string> topRows;
  static void Tick() {
    if (Settings.DisplayActive) displayActiveSeen = true;
    topRows.push_back(ScreenText(1, 1, 20));
    if (chained) chained();
  }
  // Keeps the handler already in place so that Tick can pass the tick on. A second Install without
  // a Remove between would make Tick its own successor and recurse without end.
  static void Install() {
    displayActiveSeen = false;
    topRows.clear();
    chained = GetTimerVector();
    SetTimerVector(&Tick);
  }
  static void Remove() { SetTimerVector(chained); }
  // Compares beginnings only. A sample holds columns 1 to 20, so a longer text can never match.
  static bool Showed(const std::string& text) {
    for (const std::string& row : topRows) {
      if (row.compare(0, text.size(), text) == 0) return true;
    }
    return false;
  }
};

class DisplayFlowsTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ResetProgramSettings();
    Settings.AnsiMask = "*.ans";
    home_ = WorkingDirectory();
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "ansiscope-flows-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    Sampler::Remove();
    ASSERT_EQ(chdir(home_.c_str()), 0);
    std::filesystem::remove_all(dir_);
    ScriptedConsoleTest::TearDown();
  }
  void Write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
  }
  std::string home_, dir_;
};

TEST_F(DisplayFlowsTest, AnEmptyListShowsTheMessageForHalfASecond) {
  const struct {
    void (*flow)();
    int row;
  } cases[] = {{&DisplayAnsiFlow, 9}, {&DisplayCaptureFlow, 11}};
  Write("picture.txt", "not a match");
  // The mask must match to the end of the name, not just find ".cap" inside it.
  Write("file0.cap.bak", "not a match either");
  for (const auto& c : cases) {
    ClearScreen();
    const milliseconds start = host.Elapsed();
    c.flow();
    // The time is the scripted host's, not the wall clock, so it can be checked exactly.
    EXPECT_EQ(host.Elapsed() - start, milliseconds(500));
    EXPECT_EQ(ScreenText(c.row, 28, 55), "     NO FILES FOUND!!       ") << ScreenDump();
    EXPECT_EQ(ForegroundRow(c.row).substr(27, 28), std::string(28, 'C'));
    EXPECT_EQ(BackgroundRow(c.row).substr(27, 28), std::string(28, '0'));
    EXPECT_EQ(Settings.FileTable, nullptr);
    EXPECT_EQ(Settings.PickerDone, 0);
  }
}

TEST_F(DisplayFlowsTest, APickedPictureIsShownAndTheListComesBackOnIt) {
  for (const char* name : {"one.ans", "two.ans", "three.ans"}) Write(name, std::string("PICTURE ") + name);
  Write("notes.txt", "not listed");
  Settings.FileIndex = 3;  // the flow starts every list on its first entry
  host.ExtendedKeyAt(milliseconds(0), 80);   // Down
  host.KeyAt(milliseconds(0), 13);           // pick entry 2
  host.KeyAt(milliseconds(3000), 's');       // the finished picture: snapshot, and back
  host.KeyAt(milliseconds(4000), 27);        // leave the list
  Sampler::Install();
  DisplayAnsiFlow();

  // The list came back on entry 2: its name is highlighted in the second slot.
  EXPECT_EQ(AttributeAt(3, 3), 0x0B) << ScreenDump();
  // The test does not fix which name is entry 2, so it reads it off the screen. Columns 3 to 11
  // are nine characters, exactly "three.ans"; a shorter name loses its padding on the next line.
  std::string picked = ScreenText(3, 3, 11);
  picked.erase(picked.find_last_not_of(' ') + 1);
  ASSERT_TRUE(std::filesystem::exists(dir_ + "/" + picked)) << picked;
  EXPECT_EQ(Settings.AnsiFile, dir_ + "/" + picked);
  EXPECT_TRUE(Sampler::Showed("PICTURE " + picked));
  // The snapshot stores a character and its attribute for each cell, so the eight characters
  // "PICTURE " take 16 bytes. The literal is split before C and E because these are hex digits and
  // would be read as part of \x07.
  EXPECT_EQ(ReadWhole("file0.cap").substr(0, 2 * 8), std::string("P\x07I\x07" "C\x07T\x07U\x07R\x07" "E\x07 \x07"))
      << "the snapshot holds the picture";
  EXPECT_TRUE(Sampler::displayActiveSeen);
  EXPECT_EQ(Settings.DisplayActive, 0);
  EXPECT_EQ(Settings.PickerDone, 1);
  EXPECT_EQ(Settings.FileIndex, 4);
  EXPECT_EQ(Settings.FileTable, nullptr);
  EXPECT_EQ(CurrentAttribute(), 0x07) << "light grey on black after the list";
}

TEST_F(DisplayFlowsTest, ACaptureIsShownByTheViewerWithoutTheDisplayFlag) {
  std::string cells;
  for (char c : std::string("CAPTURED SCREEN")) cells += std::string{c, '\x1E'};
  // The 15 characters fill 30 bytes; zeros bring the capture up to 4000 bytes, or 2000 cells.
  cells.resize(4000, '\0');
  Write("shot.cap", cells);
  Write("shot.ans", "an ANSI file, not a capture");
  host.KeyAt(milliseconds(0), 13);     // pick the only capture
  host.KeyAt(milliseconds(2000), 13);  // the viewer's Enter
  host.KeyAt(milliseconds(3000), 27);
  Sampler::Install();
  DisplayCaptureFlow();
  EXPECT_EQ(Settings.ViewedCaptureFile, dir_ + "/shot.cap");
  EXPECT_EQ(Settings.WorkMask, "*.cap");
  EXPECT_TRUE(Sampler::Showed("CAPTURED SCREEN"));
  EXPECT_FALSE(Sampler::displayActiveSeen);
  EXPECT_EQ(Settings.PickerDone, 1);
  EXPECT_EQ(Settings.FileTable, nullptr);
  EXPECT_EQ(ScreenText(2, 3, 10), "shot.cap");
}

TEST_F(DisplayFlowsTest, TheMaskMayNameAnotherDirectory) {
  std::filesystem::create_directories(dir_ + "/ART");
  Write("ART/inner.ans", "INNER PICTURE");
  // The mask has a backslash and a capital extension, yet must find ART/inner.ans; the path
  // reported keeps the spelling on disk and a forward slash.
  Settings.AnsiMask = "ART\\*.ANS";
  host.KeyAt(milliseconds(0), 13);
  host.KeyAt(milliseconds(2000), ' ');
  host.KeyAt(milliseconds(3000), 27);
  Sampler::Install();
  DisplayAnsiFlow();
  EXPECT_EQ(Settings.AnsiFile, dir_ + "/ART/inner.ans");
  EXPECT_TRUE(Sampler::Showed("INNER PICTURE"));
}

}  // namespace
