// The pointer with mouse support on: every dialog, called alone, leaves the
// mouse driver's show counter as it found it, hidden (-1) or shown (0, as
// a dialog opened from another finds it); and every item of the menu, run
// from the main loop, gives the menu back with the pointer shown.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "files/scratch_directory.h"
#include "help/help_browser.h"
#include "launch/execute_program.h"
#include "launch/exit_or_shell.h"
#include "mouse/mouse.h"
#include "mouse/mouse_on_off.h"
#include "music/change_mod_volume.h"
#include "music/play_stop_mod.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/pump.h"
#include "settings/change_delay.h"
#include "settings/change_video_mode.h"
#include "settings/screen_saver_timer.h"
#include "shell/display_flows.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "state/program_settings.h"
#include "support/look_at.h"
#include "support/scripted_console.h"

namespace {

struct Key {
  std::uint8_t ascii, scan;
};
constexpr Key Plain(char c) { return {static_cast<std::uint8_t>(c), 0}; }
constexpr Key F(int n) { return {0, static_cast<std::uint8_t>(58 + n)}; }
constexpr Key kEsc = {27, 1};
constexpr Key kEnter = {13, 28};

struct Row {
  const char* name;
  std::vector<Key> keys;  // from the menu back to the menu, a second apart
  bool supportAfter = true;
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

struct DialogRow;
void PrintTo(const DialogRow& row, std::ostream* os);

// The menu is back a second after the last key at most (the shell's child
// runs for a second of the virtual clock); the counter is read then.
constexpr int kKeyGapMs = 1000;

class ItemsFixture : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ASSERT_TRUE(scratch_.Ready());
    // One file for each list, so that every list opens.
    for (const char* name : {"art.ans", "tune.mod", "tool.exe", "tool.com"}) std::ofstream(name) << "hi\r\n";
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

class PointerAfterItemsTest : public ItemsFixture, public testing::WithParamInterface<Row> {};

TEST_P(PointerAfterItemsTest, TheMenuShowsThePointerAgainAfterTheItem) {
  const Row& row = GetParam();
  int at = 0;
  for (const Key& key : row.keys) {
    host.KeyAt(Milliseconds(at), key.ascii, key.scan);
    at += kKeyGapMs;
  }
  int inMenu = 1;
  bool supportInMenu = false;
  const LookAt look(host, Milliseconds(at + kKeyGapMs), [&] {
    inMenu = MouseDriver().showCounter;
    supportInMenu = Settings.MouseEnabled != 0;
  });
  host.KeyAt(Milliseconds(at + 2 * kKeyGapMs), kEsc.ascii, kEsc.scan);
  host.KeyAt(Milliseconds(at + 3 * kKeyGapMs), 'y');
  MainLoop();
  ASSERT_TRUE(host.ScriptDone()) << ScreenDump();
  EXPECT_EQ(supportInMenu, row.supportAfter);
  EXPECT_EQ(inMenu, row.supportAfter ? 0 : -1) << "the menu after the item shows the pointer with support on";
  EXPECT_EQ(MouseDriver().showCounter, -1) << "hidden once the loop has ended";
}

const Row kRows[] = {
    {"ChangeDirectory", {F(1), kEnter}},
    {"ChangeFileMask", {F(2), kEnter}},
    {"DisplayAnsiListLeft", {F(3), kEsc}},
    {"DisplayAnsiFileShown", {F(3), kEnter, Plain(' '), kEsc}},
    {"ExecuteLeft", {F(4), kEsc}},
    {"ExecuteExeListLeft", {F(4), Plain('1'), kEsc}},
    {"ExecuteComListLeft", {F(4), Plain('2'), kEsc}},
    {"DisplayCapture", {F(5), kEsc}},
    {"PlayListLeft", {F(6), Plain('p'), kEsc}},
    {"Stop", {F(6), Plain('s')}},
    {"MusicLeft", {F(6), kEsc}},
    {"Delay", {F(7), kEsc}},
    {"VideoMode", {F(8), kEsc}},
    {"ModVolume", {F(9), kEsc}},
    {"SaverTimer", {F(10), kEsc}},
    {"HelpListLeft", {Plain('h'), kEsc}},
    {"HelpPageLeft", {Plain('h'), kEnter, kEsc}},
    {"MouseOn", {Plain('m'), Plain('1')}},
    {"MouseLeft", {Plain('m'), kEsc}},
    {"MouseOff", {Plain('m'), Plain('2')}, false},
    {"ExitNo", {kEsc, Plain('n')}},
    {"ExitShell", {kEsc, Plain('s')}},
};

INSTANTIATE_TEST_SUITE_P(EveryItem, PointerAfterItemsTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

struct DialogRow {
  const char* name;
  std::function<void()> open;
  std::vector<Key> keys;  // that end the dialog, a second apart
};
void PrintTo(const DialogRow& row, std::ostream* os) { *os << row.name; }

int gChoice = 0;
int gTicks = 5460;
int gMode = 3;
unsigned gVolume = 255;

const DialogRow kDialogs[] = {
    {"MainMenu", [] { MainMenu(gChoice = 13, Settings.MenuItems, 1); }, {kEnter}},
    {"DisplayAnsiList", [] { DisplayAnsiFlow(); }, {kEsc}},
    {"Execute", [] { ExecuteProgram(); }, {kEsc}},
    {"ExecuteList", [] { ExecuteProgram(); }, {Plain('1'), kEsc}},
    {"PlayList", [] { PlayStopMod(255, "*.mod"); }, {Plain('p'), kEsc}},
    {"Stop", [] { PlayStopMod(255, "*.mod"); }, {Plain('s')}},
    {"ModVolume", [] { ChangeModVolume(gVolume); }, {kEsc}},
    {"Delay", [] { ChangeDelay(0); }, {kEsc}},
    {"VideoMode", [] { ChangeVideoMode(gMode); }, {kEsc}},
    {"SaverTimer", [] { ScreenSaverTimer(gTicks); }, {kEsc}},
    {"HelpList", [] { HelpBrowser(kMenuItemCount, Settings.MenuItems); }, {kEsc}},
    {"HelpPage", [] { HelpBrowser(kMenuItemCount, Settings.MenuItems); }, {kEnter, kEsc}},
    {"MouseOn", [] { MouseOnOff(); }, {Plain('1')}},
    {"MouseLeft", [] { MouseOnOff(); }, {kEsc}},
    {"ExitNo", [] { ExitOrShell(gChoice = 13); }, {Plain('n')}},
    {"ExitShell", [] { ExitOrShell(gChoice = 13); }, {Plain('s')}},
};

class PointerAsFoundTest : public ItemsFixture, public testing::WithParamInterface<std::tuple<DialogRow, int>> {};

TEST_P(PointerAsFoundTest, TheDialogLeavesThePointerAsItFoundIt) {
  const auto& [row, found] = GetParam();
  if (found == 0) MouseShow();
  ASSERT_EQ(MouseDriver().showCounter, found);
  int at = 0;
  for (const Key& key : row.keys) {
    host.KeyAt(Milliseconds(at), key.ascii, key.scan);
    at += kKeyGapMs;
  }
  row.open();
  EXPECT_TRUE(host.ScriptDone()) << ScreenDump();
  EXPECT_EQ(MouseDriver().showCounter, found);
}

// Each dialog twice: opened from the menu, which has hidden the pointer,
// and opened with the pointer shown, as from another dialog.
INSTANTIATE_TEST_SUITE_P(EveryDialog, PointerAsFoundTest,
                         testing::Combine(testing::ValuesIn(kDialogs), testing::Values(-1, 0)),
                         [](const testing::TestParamInfo<std::tuple<DialogRow, int>>& row) {
                           return std::string(std::get<0>(row.param).name) +
                                  (std::get<1>(row.param) == 0 ? "FoundShown" : "FoundHidden");
                         });

}  // namespace
