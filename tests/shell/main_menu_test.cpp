#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mouse/mouse.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/pump.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kEnter = 13;

struct Key {
  std::uint8_t ascii, scan;
};
constexpr Key Plain(char c) { return {static_cast<std::uint8_t>(c), 0}; }
constexpr Key Extended(std::uint8_t scan) { return {0, scan}; }
constexpr Key kUpKey = Extended(72);
constexpr Key kDownKey = Extended(80);
constexpr Key kEnterKey = {kEnter, 28};
constexpr Key kEscKey = {kEsc, 1};
constexpr Key F(int n) { return Extended(static_cast<std::uint8_t>(58 + n)); }

// What the timer hook sees on every tick: the first five cells and the last
// five cells of one menu row, as foreground colours.
std::vector<std::string> gLeftColours, gRightColours;
int gSampledRow = 7;
void SampleRow() {
  gLeftColours.push_back(ForegroundRow(gSampledRow).substr(27, 5));
  gRightColours.push_back(ForegroundRow(gSampledRow).substr(50, 5));
}

std::vector<int> gShowCounters;
void SampleShowCounter() { gShowCounters.push_back(MouseDriver().showCounter); }

void SaverStartsAtFirstTick() { Settings.SaverActive = 1; }

class MainMenuTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ResetProgramSettings();
    Settings.MenuItems = StandardMenuItems();
    MouseDriver() = MouseDriverState{};
    MouseRegisterBlock = {};
    StartMouseInterface();
  }

  void Fresh() {
    host = ScriptedHost();
    SetUp();
  }

  void Press(const std::vector<Key>& keys, int at = 0) {
    for (const Key& k : keys) host.KeyAt(Milliseconds(at), k.ascii, k.scan);
  }

  int Run(int startItem) {
    int choice = kMenuItemCount;
    MainMenu(choice, Settings.MenuItems, startItem);
    return choice;
  }

  const std::string& Item(int i) { return Settings.MenuItems[i - 1]; }
};

// Expects item `i` in its row, black on cyan, whole.
void ExpectPlainItem(int i) {
  EXPECT_EQ(ScreenText(i + 6, 28, 55), Settings.MenuItems[i - 1]) << ScreenDump();
  EXPECT_EQ(ForegroundRow(i + 6).substr(27, 28), std::string(28, '0')) << "item " << i;
  EXPECT_EQ(BackgroundRow(i + 6).substr(27, 28), std::string(28, '3')) << "item " << i;
}

// Expects item `i` highlighted, light cyan on blue, with one frame of the
// arrows drawn at the outer cells.
void ExpectHighlightedAfterOneFrame(int i) {
  const std::string& text = Settings.MenuItems[i - 1];
  const int row = i + 6;
  EXPECT_EQ(ScreenText(row, 29, 54), text.substr(1, 26)) << ScreenDump();
  EXPECT_EQ(CharacterAt(28, row), 174);
  EXPECT_EQ(CharacterAt(55, row), 175);
  EXPECT_EQ(ForegroundRow(row).substr(27, 28), "1" + std::string(26, 'B') + "1");
  EXPECT_EQ(BackgroundRow(row).substr(27, 28), std::string(28, '1'));
}

TEST_F(MainMenuTest, KeysChooseAndMove) {
  struct Case {
    const char* name;
    int start;
    std::vector<Key> keys;
    int result;
  };
  const Case cases[] = {
      {"Enter takes the highlighted item", 4, {kEnterKey}, 4},
      {"Up on the first item wraps", 1, {kUpKey, kEnterKey}, 13},
      {"Down on the last item wraps", 13, {kDownKey, kEnterKey}, 1},
      {"Up twice", 7, {kUpKey, kUpKey, kEnterKey}, 5},
      {"Down then Up", 7, {kDownKey, kDownKey, kUpKey, kEnterKey}, 8},
      {"F5 whatever is highlighted", 9, {F(5)}, 5},
      {"F1", 9, {F(1)}, 1},
      {"F10", 2, {F(10)}, 10},
      {"F11 does nothing", 2, {Extended(133), kEnterKey}, 2},
      {"Esc", 3, {kEscKey}, 13},
      {"h", 3, {Plain('h')}, 11},
      {"m", 3, {Plain('m')}, 12},
      {"H acts as Up", 5, {Plain('H'), kEnterKey}, 4},
      {"P acts as Down", 5, {Plain('P'), kEnterKey}, 6},
      {"M does nothing", 5, {Plain('M'), kEnterKey}, 5},
      {"semicolon acts as F1", 5, {Plain(';')}, 1},
      {"question mark acts as F5", 2, {Plain('?')}, 5},
      {"D acts as F10", 5, {Plain('D')}, 10},
      {"colon and E lie outside the F keys", 5, {Plain(':'), Plain('E'), kEnterKey}, 5},
      {"other keys do nothing", 5, {Plain('x'), Plain('K'), Plain(' '), Extended(75), kEnterKey}, 5},
      {"an extended key with the scan code of h does nothing", 5, {Extended('h'), kEnterKey}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Press(c.keys);
    EXPECT_EQ(Run(c.start), c.result);
    EXPECT_TRUE(host.ScriptDone()) << "keys left unread";
  }
}

TEST_F(MainMenuTest, OpeningShowsEveryItemAndHighlightsTheStartItem) {
  Press({kEnterKey});
  EXPECT_EQ(Run(11), 11);
  for (int i = 1; i <= 13; ++i) {
    if (i != 11) ExpectPlainItem(i);
  }
  ExpectHighlightedAfterOneFrame(11);
  EXPECT_NE(ScreenText(17, 29, 54).find("HELP & Information"), std::string::npos);
}

TEST_F(MainMenuTest, AStartItemOutsideTheListOpensOnTheFirst) {
  for (int start : {0, -3, 14}) {
    Fresh();
    Press({kEnterKey});
    EXPECT_EQ(Run(start), 1) << "start " << start;
  }
}

TEST_F(MainMenuTest, AMoveLeavesTheOldItemWholeAndRestartsTheArrowsOutside) {
  // The Down comes during the third frame, with arrows drawn up to column 30.
  Press({kDownKey}, 150);
  Press({kEnterKey}, 215);
  EXPECT_EQ(Run(1), 2);
  EXPECT_EQ(host.Elapsed(), Milliseconds(280));
  ExpectPlainItem(1);
  ExpectHighlightedAfterOneFrame(2);
}

TEST_F(MainMenuTest, KeysAreTestedOncePerFrameOfSeventyMilliseconds) {
  struct Case {
    int keyAt, endsAt;
  };
  const Case cases[] = {{0, 70}, {69, 70}, {70, 70}, {71, 140}, {200, 210}, {1000, 1050}};
  for (const Case& c : cases) {
    Fresh();
    Press({kEnterKey}, c.keyAt);
    EXPECT_EQ(Run(3), 3);
    EXPECT_EQ(host.Elapsed(), Milliseconds(c.endsAt)) << "key at " << c.keyAt;
  }
}

TEST_F(MainMenuTest, ArrowsPulseThroughTheirColoursAndSwingBetweenTheEnds) {
  // The ticks fall every 54.9 ms; each line is the first five cells of the
  // bar at one tick ('B' is the item text, '1' an arrow drawn in the bar's
  // own colour). Frames start every 70 ms at offsets 0 1 2 3 4 4 3 2, and
  // each frame steps through 0 8 4 C 4 8 1 every 10 ms.
  const std::vector<std::string> expected = {
      "8BBBB",  //  54.9 ms: offset 0, step 5
      "1CBBB",  // 109.9 ms: offset 1, step 3
      "114BB",  // 164.8 ms: offset 2, step 2
      "1110B",  // 219.7 ms: offset 3, step 0
      "1111B",  // 274.6 ms: offset 3, step 6
      "11114",  // 329.6 ms: offset 4, step 4
      "1111C",  // 384.5 ms: offset 4 again, step 3
      "11181",  // 439.4 ms: offset 3, step 1
      "11011",  // 494.3 ms: offset 2, step 0
  };
  gLeftColours.clear();
  gRightColours.clear();
  gSampledRow = 7;
  SetTimerVector(SampleRow);
  Press({kEnterKey}, 520);
  EXPECT_EQ(Run(1), 1);
  ASSERT_GE(gLeftColours.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(gLeftColours[i], expected[i]) << "tick " << i + 1;
    EXPECT_EQ(gRightColours[i], std::string(expected[i].rbegin(), expected[i].rend())) << "tick " << i + 1;
  }
  EXPECT_EQ(ScreenText(7, 28, 32), std::string(5, '\xAE'));
  EXPECT_EQ(ScreenText(7, 51, 55), std::string(5, '\xAF'));
}

TEST_F(MainMenuTest, EveryColourStepOfTheArrowsReachesTheTerminalAtItsTime) {
  // Each line is a frame the terminal was sent: when, and the first five
  // cells of the bar. No step is left out, none waits for the frame clock,
  // and nothing is sent between two steps. The Enter at 100 ms is taken at
  // the end of the second frame, with nothing more to show.
  struct Shown {
    Milliseconds at;
    std::string left, right;
  };
  const std::vector<std::string> expected = {
      "0BBBB", "8BBBB", "4BBBB", "CBBBB", "4BBBB", "8BBBB", "1BBBB",  // offset 0
      "10BBB", "18BBB", "14BBB", "1CBBB", "14BBB", "18BBB", "11BBB",  // offset 1
  };
  std::vector<Shown> shown;
  host.frameWatcher = [&](const Frame& frame) {
    std::string left, right;
    for (int column = 28; column <= 32; ++column) left += "0123456789ABCDEF"[frame.screen.AttrAt(column, 7) & 15];
    for (int column = 51; column <= 55; ++column) right += "0123456789ABCDEF"[frame.screen.AttrAt(column, 7) & 15];
    shown.push_back({host.Elapsed(), left, right});
  };
  Press({kEnterKey}, 100);
  EXPECT_EQ(Run(1), 1);
  EXPECT_EQ(host.Elapsed(), Milliseconds(140));
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(shown[i].at, Milliseconds(10 * i)) << "frame " << i;
    EXPECT_EQ(shown[i].left, expected[i]) << "frame " << i;
    EXPECT_EQ(shown[i].right, std::string(expected[i].rbegin(), expected[i].rend())) << "frame " << i;
  }
}

TEST_F(MainMenuTest, TheSaverStopsTheAnimationAtTheEndOfItsFrame) {
  SetTimerVector(SaverStartsAtFirstTick);
  Press({kEnterKey}, 1000);
  EXPECT_EQ(Run(6), 6);
  // The first frame ran out; no second frame was drawn, and the key was
  // still taken.
  EXPECT_EQ(host.Elapsed(), Milliseconds(1000));
  EXPECT_EQ(CharacterAt(28, 12), 174);
  EXPECT_EQ(ScreenText(12, 29, 54), Item(6).substr(1, 26));
}

TEST_F(MainMenuTest, ClicksWithAnyButtonOnAnItemChooseIt) {
  struct Case {
    int column, row;
    bool left, right, middle;
    int result;
  };
  // The menu opens on item 5; a click that does nothing leaves it to the
  // Enter key at 1000 ms.
  const Case cases[] = {
      {26, 9, true, false, false, 3},  {27, 9, false, true, false, 3},  {53, 19, false, false, true, 13},
      {40, 7, true, true, false, 1},   {25, 9, true, false, false, 5},  {54, 9, true, false, false, 5},
      {55, 9, false, true, false, 5},  {40, 6, true, false, false, 5},  {40, 20, true, false, false, 5},
      {40, 9, false, false, false, 5},  // the pointer alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.column << "," << c.row);
    Fresh();
    SetMouseEnabled(true);
    host.MouseAt(Milliseconds(100), c.column, c.row, c.left, c.right, c.middle);
    host.MouseAt(Milliseconds(150), c.column, c.row);
    Press({kEnterKey}, 1000);
    EXPECT_EQ(Run(5), c.result);
    EXPECT_LE(host.Elapsed(), Milliseconds(c.result == 5 ? 1002 : 102));
  }
}

TEST_F(MainMenuTest, AKeyWaitingWithAClickIsTakenAsTheKey) {
  // Both are there before the first poll, which sees the button down on
  // item 3.
  SetMouseEnabled(true);
  host.MouseAt(Milliseconds(0), 30, 9, true);
  Press({F(7)}, 0);
  EXPECT_EQ(Run(5), 7);
  EXPECT_EQ(Settings.MouseLeft, 1) << "the poll did not see the button";
}

TEST_F(MainMenuTest, WithMouseSupportOnThePointerShowsAndNothingAnimates) {
  SetMouseEnabled(true);
  MouseDriver().pixelX = 320;
  MouseDriver().pixelY = 100;
  gShowCounters.clear();
  SetTimerVector(SampleShowCounter);
  Press({kEnterKey}, 500);
  EXPECT_EQ(Run(4), 4);
  EXPECT_LE(host.Elapsed(), Milliseconds(502));
  ASSERT_FALSE(gShowCounters.empty());
  EXPECT_EQ(gShowCounters.front(), 0) << "the pointer is shown while the menu is open";
  EXPECT_EQ(MouseDriver().showCounter, -1) << "and hidden when it closes";
  EXPECT_EQ(MouseDriver().pixelX, 1);
  EXPECT_EQ(MouseDriver().pixelY, 1);
  EXPECT_EQ(ScreenText(10, 28, 55), Item(4)) << "no arrows drawn";
  EXPECT_EQ(ForegroundRow(10).substr(27, 28), std::string(28, 'B'));
}

TEST_F(MainMenuTest, WithMouseSupportOffTheMouseIsNeverTouched) {
  MouseDriver().pixelX = 320;
  MouseDriver().pixelY = 100;
  host.MouseAt(Milliseconds(100), 30, 9, true);  // held on item 3
  Press({kEnterKey}, 300);
  EXPECT_EQ(Run(5), 5);
  EXPECT_EQ(MouseRegisterBlock.ax, 0) << "the mouse was polled";
  EXPECT_EQ(MouseDriver().showCounter, -1);
  EXPECT_EQ(MouseDriver().pixelX, 232) << "the report moved it; the menu did not";
}

}  // namespace
