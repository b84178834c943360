// The start on a file named on the command line: the file is shown as its
// list would show it, then the list of its directory opens on it.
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

// The top row and the display flag as each key found them.
struct KeySighting {
  std::string topRow;
  bool displayActive;
  int mode;
};
// One entry per key, in order of arrival: the first is the key that ends the picture, the second
// the key that leaves the list. It is global because an interrupt handler is a plain function with
// no object to write to.
std::vector<KeySighting> gSightings;
InterruptHandler gBiosKeyboard = nullptr;
// Looks at the screen before passing the key on, so the entry shows what the program had drawn
// before it could react. Without the chained call the key would not reach the program.
void WatchKey() {
  gSightings.push_back({ScreenText(1, 1, 20), Settings.DisplayActive != 0, CurrentMode()});
  gBiosKeyboard();
}

// Calls the flow directly, without StartUp, so SetUp has to provide the settings itself and
// TearDown has no shut-down to run.
class StartOnFileTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ResetProgramSettings();
    Settings.AnsiMask = "*.ans";
    Settings.MenuSelection = 1;
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    home_ = here;
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "ansiscope-start-file-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so the pattern holds the real directory name
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    gSightings.clear();
    // Save the old vector before installing WatchKey; in the other order WatchKey would call
    // itself without end.
    gBiosKeyboard = GetKeyboardVector();
    SetKeyboardVector(WatchKey);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(home_.c_str()), 0);
    std::filesystem::remove_all(dir_);
    ScriptedConsoleTest::TearDown();
  }
  void Write(const std::string& name, const std::string& content) {
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the flow opens the file.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
  }
  // The highlighted name of the list that the flow left on the screen.
  static std::string HighlightedAt(int column, int row) {
    std::string name = ScreenText(row, column, column + 11);
    // For a blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string
    // is erased and the result is empty.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
  }
  std::string home_, dir_;
};

TEST_F(StartOnFileTest, TheFileIsShownThenTheListOpensOnIt) {
  struct Case {
    const char* name;
    std::string start;
    // Where the list's highlight stands afterwards, and on which name.
    int column, row;
    std::string highlighted;
  };
  const Case cases[] = {
      {"the second of three", "bravo.ans", 3, 3, "bravo.ans"},
      {"the last of three", "charlie.ans", 3, 4, "charlie.ans"},
      {"a file the mask does not list", "notes.txt", 3, 2, "alpha.ans"},
  };
  for (const char* name : {"alpha.ans", "bravo.ans", "charlie.ans"}) Write(name, std::string("ART OF ") + name);
  Write("notes.txt", "TEXT NOTES");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSightings.clear();
    Settings.MenuSelection = 1;
    // The virtual clock runs on from case to case, so key times are counted from its present
    // value.
    const milliseconds start = host.Elapsed();
    host.KeyAt(start + milliseconds(2000), ' ');  // ends the finished picture
    host.KeyAt(start + milliseconds(3000), 27);   // leaves the list
    StartOnFile(c.start, false);

    ASSERT_EQ(gSightings.size(), 2u);
    std::string shown = c.start == "notes.txt" ? "TEXT NOTES" : "ART OF " + c.start;
    // The sighting holds 20 columns: "ART OF bravo.ans" has 16 characters and needs 4 blanks to
    // match.
    shown.resize(20, ' ');
    EXPECT_EQ(gSightings[0].topRow, shown) << "the named file was shown first";
    EXPECT_TRUE(gSightings[0].displayActive) << "shown as Display Ansi shows it";
    EXPECT_FALSE(gSightings[1].displayActive);
    // AttributeAt takes the column first, whereas ScreenText takes the row first.
    EXPECT_EQ(AttributeAt(c.column, c.row), 0x0B) << ScreenDump();
    EXPECT_EQ(HighlightedAt(c.column, c.row), c.highlighted);
    EXPECT_EQ(Settings.PickerDone, 1);
    EXPECT_EQ(Settings.FileTable, nullptr);
    EXPECT_EQ(Settings.MenuSelection, 3) << "the menu opens on Display Ansi";
  }
}

TEST_F(StartOnFileTest, ACaptureOpensInTheViewerThenTheCaptureList) {
  for (const char* name : {"file0.cap", "file1.cap"}) {
    std::string cells;
    // Each cell is a character byte followed by its attribute byte. The braces matter: with
    // parentheses the character would be taken as a repeat count.
    for (char ch : "CAPTURE " + std::string(name)) cells += std::string{ch, '\x1E'};
    // A full screen is 80 * 25 cells of 2 bytes, or 4000; the title fills 17 cells and the rest
    // are zero.
    cells.resize(4000, '\0');
    Write(name, cells);
  }
  // Shares its stem with the capture, yet must not appear in a list of *.cap files.
  Write("file1.ans", "an ANSI file");
  host.KeyAt(milliseconds(2000), 13);  // the viewer's Enter
  host.KeyAt(milliseconds(3000), 27);  // leaves the list
  StartOnFile("file1.cap", true);
  ASSERT_EQ(gSightings.size(), 2u);
  EXPECT_EQ(gSightings[0].topRow.substr(0, 17), "CAPTURE file1.cap");
  EXPECT_FALSE(gSightings[0].displayActive);
  // file0.cap takes row 2, the first of the list, so file1.cap stands on row 3.
  EXPECT_EQ(AttributeAt(3, 3), 0x0B) << ScreenDump();
  EXPECT_EQ(HighlightedAt(3, 3), "file1.cap");
  EXPECT_EQ(Settings.WorkMask, "*.cap");
  EXPECT_EQ(Settings.MenuSelection, 5) << "the menu opens on Display Capture";
}

}  // namespace
