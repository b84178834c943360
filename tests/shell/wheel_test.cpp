// The mouse wheel with mouse support on: a notch steps as Up or Down does
// wherever those keys move something (the main menu, a file list, the help
// topics, the delay meter), one step a notch; it is never a click, so a
// notch does not end a finished display's wait.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "files/pick_file.h"
#include "files/scratch_directory.h"
#include "help/help_browser.h"
#include "mouse/mouse.h"
#include "platform/machine/mouse_driver.h"
#include "settings/change_delay.h"
#include "shell/display_flows.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "state/file_table.h"
#include "state/program_settings.h"
#include "support/look_at.h"
#include "support/scripted_console.h"

namespace {

constexpr std::uint8_t kEnter = 13, kEsc = 27;

// The row of rows 7 to 19 whose cell at `column` has `attribute`, less the
// rows' offset of 6: the item or topic highlighted there; 0 for none.
int HighlightedItem(int column, std::uint8_t attribute) {
  for (int row = 7; row <= 19; ++row) {
    if (AttributeAt(column, row) == attribute) return row - 6;
  }
  return 0;
}

int RunMenu() {
  int choice = kMenuItemCount;
  MainMenu(choice, Settings.MenuItems, 1);
  return choice;
}

// A list of 30 names opened on its first; the entry picked.
int RunPicker() {
  FileNameTable* table = NewFileTable();
  ResetFileTable(*table, ".");
  for (int i = 1; i <= 30; ++i) AddFileName(*table, "F" + std::to_string(100 + i) + ".ANS");
  int index = 1;
  std::uint8_t exitFlag = 0;
  PickFile(index, *table, 30, exitFlag);
  FreeFileTable(table);
  return index;
}

struct Notch {
  int at;  // virtual ms
  int notches;
};

struct Row {
  const char* name;
  std::function<int(ScriptedHost&)> run;  // opens the dialog; what the steps left
  std::vector<Notch> wheel;
  int expected;
  bool support = true;
  std::uint8_t endKey = kEnter;  // at 1000 ms; the help list ends by Esc
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// The help list is left with Esc; the highlight is read just before.
int RunHelp(ScriptedHost& host) {
  int topic = -1;
  const LookAt look(host, Milliseconds(900), [&] { topic = HighlightedItem(26, 0x30); });
  HelpBrowser(kMenuItemCount, Settings.MenuItems);
  return topic;
}

const Row kRows[] = {
    {"MenuOneNotchDown", [](ScriptedHost&) { return RunMenu(); }, {{0, 1}}, 2},
    {"MenuTwoNotchesInOneReportTwoSteps", [](ScriptedHost&) { return RunMenu(); }, {{0, 2}}, 3},
    {"MenuNotchesOneByOne", [](ScriptedHost&) { return RunMenu(); }, {{0, 1}, {100, 1}, {200, 1}, {300, -1}}, 3},
    {"MenuUpFromTheFirstWraps", [](ScriptedHost&) { return RunMenu(); }, {{0, -1}}, 13},
    {"MenuWithSupportOffStays", [](ScriptedHost&) { return RunMenu(); }, {{0, 1}}, 1, false},
    {"ListOneNotchDown", [](ScriptedHost&) { return RunPicker(); }, {{0, 1}}, 2},
    {"ListThreeNotches", [](ScriptedHost&) { return RunPicker(); }, {{0, 3}}, 4},
    {"ListUpAtTheFirstEntryStays", [](ScriptedHost&) { return RunPicker(); }, {{0, -1}}, 1},
    {"HelpOneNotchDown", RunHelp, {{0, 1}}, 2, true, kEsc},
    {"HelpUpFromTheFirstWraps", RunHelp, {{0, -1}}, kMenuItemCount, true, kEsc},
    {"DelayNotchUp", [](ScriptedHost&) { return static_cast<int>(ChangeDelay(5)); }, {{0, -1}}, 6},
    {"DelayTwoNotchesDown", [](ScriptedHost&) { return static_cast<int>(ChangeDelay(5)); }, {{0, 2}}, 3},
};

class WheelTest : public ScriptedConsoleTest, public testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ResetProgramSettings();
    Settings.MenuItems = StandardMenuItems();
    ASSERT_TRUE(MouseReset());
  }
  void TearDown() override {
    SetMouseEnabled(false);
    ScriptedConsoleTest::TearDown();
  }
};

TEST_P(WheelTest, ANotchStepsAsUpOrDownDoes) {
  const Row& row = GetParam();
  SetMouseEnabled(row.support);
  for (const Notch& notch : row.wheel) host.WheelAt(Milliseconds(notch.at), notch.notches);
  host.KeyAt(Milliseconds(1000), row.endKey);
  EXPECT_EQ(row.run(host), row.expected);
  EXPECT_TRUE(host.ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, WheelTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

// A finished display waits for a key or a button: a notch is neither.
class WheelAtTheEndOfADisplayTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ASSERT_TRUE(scratch_.Ready());
    std::ofstream("art.ans") << "short art\r\n";
    StartUp();
    ASSERT_TRUE(MouseReset());
    SetMouseEnabled(true);
  }
  void TearDown() override {
    ShutDownQuietly();
    SetMouseEnabled(false);
    ScriptedConsoleTest::TearDown();
  }
  ScratchDirectory scratch_;
};

TEST_F(WheelAtTheEndOfADisplayTest, ANotchLeavesThePictureWaiting) {
  host.KeyAt(Milliseconds(0), kEnter);  // the list's one file
  host.WheelAt(Milliseconds(1000), 1);
  host.WheelAt(Milliseconds(1100), -1);
  host.KeyAt(Milliseconds(2000), ' ');
  host.KeyAt(Milliseconds(3000), kEsc);  // the list again
  bool showing = false;
  std::string top;
  const LookAt look(host, Milliseconds(1500), [&] {
    showing = Settings.DisplayActive != 0;
    top = ScreenText(1, 1, 9);
  });
  DisplayAnsiFlow();
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_TRUE(showing) << "the display still waits after the notches";
  EXPECT_EQ(top, "short art");
}

}  // namespace
