#include "help/help_browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mouse/mouse.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/pump.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kMark = 254;

struct Key {
  std::uint8_t ascii, scan;
};
constexpr Key Plain(char c) { return {static_cast<std::uint8_t>(c), 0}; }
constexpr Key Extended(std::uint8_t scan) { return {0, scan}; }
constexpr Key kUpKey = Extended(72);
constexpr Key kDownKey = Extended(80);
constexpr Key kEnterKey = {kEnter, 28};
constexpr Key kEscKey = {kEsc, 1};
constexpr Key kF1Key = Extended(59);
constexpr Key kHomeKey = Extended(71);
constexpr Key kPgDnKey = Extended(81);

// Keys are spaced wider than the browser takes to act on one: at most a
// frame of 70 ms, then the pause of 100 ms.
constexpr int kKeyGap = 250;

// The screen as one text, characters and attributes, to compare whole
// screens.
std::string ScreenCells() {
  std::string cells;
  for (int row = 1; row <= ScreenRows(); ++row) {
    for (int column = 1; column <= ScreenColumns(); ++column) {
      cells.push_back(static_cast<char>(CharacterAt(column, row)));
      cells.push_back(static_cast<char>(AttributeAt(column, row)));
    }
  }
  return cells;
}

// The screen that picture `n` alone draws on a cleared screen; leaves the
// screen so.
std::string PictureCells(int n) {
  SetForeground(15);
  SetBackground(0);
  ClearScreen();
  DrawScreen(n);
  return ScreenCells();
}

// What the timer hook sees on every tick: the five cells at each end of one
// bar, '.' for a cell that holds no mark, else the mark's foreground.
std::vector<std::string> gLeftMarks, gRightMarks;
int gSampledRow = 7;
std::string MarkColours(int first) {
  std::string seen;
  for (int column = first; column < first + 5; ++column) {
    seen.push_back(CharacterAt(column, gSampledRow) == kMark
                       ? "0123456789ABCDEF"[AttributeAt(column, gSampledRow) & 0x0F]
                       : '.');
  }
  return seen;
}
void SampleMarks() {
  gLeftMarks.push_back(MarkColours(26));
  gRightMarks.push_back(MarkColours(49));
}

bool gMarkSeen = false;
void LookForMarks() {
  for (int row = 7; row <= 19; ++row) {
    for (int column = 26; column <= 53; ++column) gMarkSeen = gMarkSeen || CharacterAt(column, row) == kMark;
  }
}

void SaverStartsAndSample() {
  Settings.SaverActive = 1;
  SampleMarks();
}

// What the screen shows, as the timer hook sees it: "list N" (the topics
// with N highlighted), "page N" (the help page titled with topic N),
// "blank" or "other".
std::string ScreenKind() {
  if (ScreenRowText(3).find("HELP  MENU") != std::string::npos) {
    std::string kind = "list";
    for (int topic = 1; topic <= 13; ++topic) {
      if ((AttributeAt(40, topic + 6) >> 4) == 3) kind += " " + std::to_string(topic);
    }
    return kind;
  }
  const std::string title = ScreenText(3, 28, 51);
  for (int topic = 1; topic <= 13; ++topic) {
    std::string label = Settings.MenuItems[topic - 1].substr(5);
    label.erase(label.find_last_not_of(' ') + 1);
    const std::size_t at = title.find(label);
    if (at != std::string::npos && title.find_first_not_of(' ') == at) return "page " + std::to_string(topic);
  }
  for (int row = 1; row <= 25; ++row) {
    if (ScreenRowText(row) != std::string(80, ' ')) return "other";
  }
  return "blank";
}
// Each new screen the ticks see, in order.
std::vector<std::string> gScreens;
void RecordScreens() {
  const std::string kind = ScreenKind();
  if (gScreens.empty() || gScreens.back() != kind) gScreens.push_back(kind);
}

class HelpBrowserTest : public ScriptedConsoleTest {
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

  // Presses the keys one after another from `at`, kKeyGap apart; returns
  // the time after the last.
  int Press(const std::vector<Key>& keys, int at = 0) {
    for (const Key& k : keys) {
      host.KeyAt(Milliseconds(at), k.ascii, k.scan);
      at += kKeyGap;
    }
    return at;
  }

  void ClickAt(int at, int column, int row, bool left = true, bool right = false, bool middle = false) {
    host.MouseAt(Milliseconds(at), column, row, left, right, middle);
    host.MouseAt(Milliseconds(at + 50), column, row, false);
  }

  void Run() { HelpBrowser(kMenuItemCount, Settings.MenuItems); }
};

// Down n - 1 times from the first topic: topic n highlighted.
std::vector<Key> DownTo(int topic) { return std::vector<Key>(topic - 1, kDownKey); }

std::vector<Key> Then(std::vector<Key> keys, std::initializer_list<Key> more) {
  keys.insert(keys.end(), more);
  return keys;
}

// The list is on the screen: picture 2 with every topic white on black in
// its row but `highlighted`, which stands black on cyan (marks of the
// animation may stand in its outer cells).
void ExpectList(int highlighted) {
  const std::string list = ScreenDump();
  EXPECT_NE(ScreenRowText(3).find("HELP  MENU"), std::string::npos) << list;
  for (int topic = 1; topic <= 13; ++topic) {
    SCOPED_TRACE(testing::Message() << "topic " << topic);
    const int row = topic + 6;
    const std::string& text = Settings.MenuItems[topic - 1];
    EXPECT_EQ(ScreenText(row, 31, 48), text.substr(5, 18)) << list;
    const std::string background = BackgroundRow(row).substr(25, 28);
    if (topic == highlighted) {
      EXPECT_EQ(background, std::string(28, '3'));
      EXPECT_EQ(ForegroundRow(row).substr(30, 18), std::string(18, '0'));
    } else {
      EXPECT_EQ(ScreenText(row, 26, 53), text) << list;
      EXPECT_EQ(background, std::string(28, '0'));
      EXPECT_EQ(ForegroundRow(row).substr(25, 28), std::string(28, 'F'));
    }
  }
}

TEST_F(HelpBrowserTest, UpAndDownMoveTheHighlightAndWrap) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int highlighted;
  };
  const Case cases[] = {
      {"at the opening", {}, 1},
      {"Down", {kDownKey}, 2},
      {"Up from the first topic wraps to the last", {kUpKey}, 13},
      {"Down from the last topic wraps to the first", Then(DownTo(13), {kDownKey}), 1},
      {"Up, Up", {kUpKey, kUpKey}, 12},
      {"Down, Down, Up", {kDownKey, kDownKey, kUpKey}, 2},
      {"letters do nothing, H and P too", {kDownKey, Plain('H'), Plain('P'), Plain('k'), Plain('x')}, 2},
      {"digits and a space do nothing", {kDownKey, Plain('1'), Plain('5'), Plain(' ')}, 2},
      {"other extended keys do nothing", {kDownKey, kF1Key, kHomeKey, kPgDnKey, Extended(75)}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    host.KeyAt(Milliseconds(Press(c.keys)), kEsc);
    Run();
    EXPECT_TRUE(host.ScriptDone()) << "keys left unread";
    ExpectList(c.highlighted);
  }
}

TEST_F(HelpBrowserTest, EnterShowsThePageOfTheHighlightedTopic) {
  for (int topic = 1; topic <= 13; ++topic) {
    SCOPED_TRACE(testing::Message() << "topic " << topic);
    Fresh();
    // Esc on the page leaves the browser with the page on the screen.
    Press(Then(DownTo(topic), {kEnterKey, kEscKey}));
    Run();
    EXPECT_TRUE(host.ScriptDone());
    const std::string shown = ScreenCells();
    const std::string dump = ScreenDump();
    EXPECT_TRUE(shown == PictureCells(44 + topic)) << "not picture " << 44 + topic << ":\n" << dump;
    EXPECT_NE(dump.find(Settings.MenuItems[topic - 1].substr(5, 12)), std::string::npos) << dump;
  }
}

TEST_F(HelpBrowserTest, ClicksChooseByThePointerAlone) {
  struct Case {
    int column, row;
    bool left, right, middle;
    int page;  // 0: the click does nothing; -1: it leaves the browser
  };
  // Topic 4 is highlighted at the click; Esc at 1500 ms leaves the page or
  // the list.
  const Case cases[] = {
      {40, 9, true, false, false, 3},   {26, 7, false, true, false, 1},  {53, 19, false, false, true, 13},
      {30, 10, true, false, false, 4},  {45, 17, true, true, false, 11}, {25, 9, true, false, false, 0},
      {54, 9, true, false, false, 0},   {40, 6, true, false, false, 0},  {40, 20, true, false, false, 0},
      {40, 9, false, false, false, 0},  {27, 5, true, false, false, -1}, {31, 5, false, false, true, -1},
      {26, 5, true, false, false, 0},   {32, 5, true, false, false, 0},  {29, 4, true, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.column << "," << c.row);
    Fresh();
    SetMouseEnabled(true);
    Press(DownTo(4));
    ClickAt(1000, c.column, c.row, c.left, c.right, c.middle);
    host.KeyAt(Milliseconds(1500), kEsc);
    Run();
    if (c.page > 0) {
      EXPECT_TRUE(ScreenCells() == PictureCells(44 + c.page)) << "not picture " << 44 + c.page;
    } else if (c.page == 0) {
      ExpectList(4);
      EXPECT_GE(host.Elapsed(), Milliseconds(1500));
    } else {
      // The screen stays cleared for the two pauses, then the browser ends
      // without waiting for the key.
      EXPECT_EQ(ScreenKind(), "blank") << ScreenDump();
      EXPECT_GE(host.Elapsed(), Milliseconds(1300));
      EXPECT_LE(host.Elapsed(), Milliseconds(1302));
      EXPECT_FALSE(host.ScriptDone()) << "the Esc key was not left to the menu";
    }
  }
}

TEST_F(HelpBrowserTest, AClickShowsTheClickedTopicAndTheHighlightStaysPut) {
  SetMouseEnabled(true);
  gScreens.clear();
  SetTimerVector(RecordScreens);
  Press({kDownKey});
  ClickAt(500, 40, 9);  // topic 3, with topic 2 highlighted
  host.KeyAt(Milliseconds(1000), 'x');
  host.KeyAt(Milliseconds(1500), kEsc);
  Run();
  EXPECT_EQ(gScreens, (std::vector<std::string>{"list 1", "list 2", "page 3", "list 2"}));
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(HelpBrowserTest, AnyKeyOrClickOnAPageGoesBackToTheListOnTheSameTopic) {
  struct Case {
    const char* name;
    bool mouse;
    std::vector<Key> keys;  // after the page shows
    bool click;
  };
  const Case cases[] = {
      {"a letter", false, {Plain('x')}, false},
      {"Enter", false, {kEnterKey}, false},
      {"a space", false, {Plain(' ')}, false},
      // Its scan code is left to the list, where it does nothing.
      {"an extended key", false, {kDownKey}, false},
      {"a key with mouse support on", true, {Plain('q')}, false},
      {"a click anywhere with mouse support on", true, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    gScreens.clear();
    SetMouseEnabled(c.mouse);
    SetTimerVector(RecordScreens);
    // Three Downs and Enter show the page of topic 4 well before the keys
    // for the page come, 250 ms after the last.
    const int pageAt = Press(Then(DownTo(4), {kEnterKey})) + 250;
    int at = Press(c.keys, pageAt);
    if (c.click) {
      ClickAt(at, 70, 23);
      at += kKeyGap;
    }
    host.KeyAt(Milliseconds(at + 500), kEsc);
    Run();
    EXPECT_EQ(gScreens, (std::vector<std::string>{"list 1", "list 2", "list 3", "list 4", "page 4", "list 4"}));
    EXPECT_TRUE(host.ScriptDone());
    ExpectList(4);
  }
}

TEST_F(HelpBrowserTest, EscLeavesTheListOrAPage) {
  struct Case {
    const char* name;
    std::vector<Key> keys;  // 250 ms apart
    int endsWithoutMouse, endsWithMouse;
    int pointer;  // the show counter left with mouse support on
  };
  const Case cases[] = {
      // A frame of 70 ms (none with mouse support on) and the pause of
      // 100 ms; the pointer is hidden again as it was found.
      {"in the list", {kEscKey}, 170, 100, -1},
      // Down is taken at 170 ms, Enter after the frame that ends at 310 ms;
      // the page waits from 510 ms and finds Esc there; then the last pause.
      // With mouse support on: Down at 100 ms, Enter at 350 ms, the page
      // waits from 450 ms, Esc at 500 ms.
      {"on a page", {kDownKey, kEnterKey, kEscKey}, 610, 600, -1},
  };
  for (bool mouse : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (mouse ? ", mouse support on" : ""));
      Fresh();
      SetMouseEnabled(mouse);
      Press(c.keys);
      Run();
      EXPECT_TRUE(host.ScriptDone());
      if (!mouse) {
        EXPECT_EQ(host.Elapsed(), Milliseconds(c.endsWithoutMouse));
      } else {
        EXPECT_GE(host.Elapsed(), Milliseconds(c.endsWithMouse));
        EXPECT_LE(host.Elapsed(), Milliseconds(c.endsWithMouse + 2));
        EXPECT_EQ(MouseDriver().showCounter, c.pointer);
      }
    }
  }
}

TEST_F(HelpBrowserTest, TheAnimationIsTestedForKeysOncePerFrameOfSeventyMilliseconds) {
  struct Case {
    int keyAt, endsAt;
  };
  // The browser ends 100 ms after the frame in which the Esc came.
  const Case cases[] = {{0, 170}, {69, 170}, {70, 170}, {71, 240}, {1000, 1150}};
  for (const Case& c : cases) {
    Fresh();
    host.KeyAt(Milliseconds(c.keyAt), kEsc);
    Run();
    EXPECT_EQ(host.Elapsed(), Milliseconds(c.endsAt)) << "key at " << c.keyAt;
  }
}

TEST_F(HelpBrowserTest, TheMarksPulseThroughTheirColoursAndSwingBetweenTheEnds) {
  // The ticks fall every 54.9 ms; each line is the first five cells of the
  // bar at one tick: '.' no mark, else the mark's colour. Frames start every
  // 70 ms at positions 0 1 2 3 4 4 3 2 1 0 0, and each frame steps through
  // 0 8 7 F 7 8 3 every 10 ms.
  const std::vector<std::string> expected = {
      "8....",  //  54.9 ms: position 0, step 5
      "3F...",  // 109.9 ms: position 1, step 3
      "337..",  // 164.8 ms: position 2, step 2
      "3330.",  // 219.7 ms: position 3, step 0
      "3333.",  // 274.6 ms: position 3, step 6
      "33337",  // 329.6 ms: position 4, step 4
      "3333F",  // 384.5 ms: position 4 again, step 3
      "33383",  // 439.4 ms: position 3, step 1
      "33033",  // 494.3 ms: position 2, step 0
      "33833",  // 549.3 ms: position 2, step 5
      "37333",  // 604.2 ms: position 1, step 4
      "73333",  // 659.1 ms: position 0, step 2
      "83333",  // 714.0 ms: position 0 again, step 1
  };
  gLeftMarks.clear();
  gRightMarks.clear();
  gSampledRow = 7;
  SetTimerVector(SampleMarks);
  host.KeyAt(Milliseconds(800), kEsc);
  Run();
  ASSERT_GE(gLeftMarks.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(gLeftMarks[i], expected[i]) << "tick " << i + 1;
    EXPECT_EQ(gRightMarks[i], std::string(expected[i].rbegin(), expected[i].rend())) << "tick " << i + 1;
  }
  // Drawn on the bar's cyan; the last colour of a frame is the bar's own.
  for (int column : {26, 30, 49, 53}) EXPECT_EQ(AttributeAt(column, 7), 0x33) << "column " << column;
  EXPECT_EQ(MouseRegisterBlock.ax, 0) << "the mouse was polled with mouse support off";
}

TEST_F(HelpBrowserTest, TheMarksMoveOnTheTopicThatAMoveHighlights) {
  // Down at 0 ms is taken after the first frame and the pause, at 170 ms;
  // the marks then start again from the outer cells of the second row.
  gLeftMarks.clear();
  gRightMarks.clear();
  gSampledRow = 8;
  SetTimerVector(SampleMarks);
  Press({kDownKey});
  host.KeyAt(Milliseconds(400), kEsc);
  Run();
  // Ticks at 54.9 and 109.9 ms: row 8 plain; 164.8 ms: still in the pause;
  // 219.7 ms: position 0 at step 4 (the frame began at 170 ms).
  ASSERT_GE(gLeftMarks.size(), 4u);
  EXPECT_EQ(gLeftMarks[0], ".....");
  EXPECT_EQ(gLeftMarks[2], ".....");
  EXPECT_EQ(gLeftMarks[3], "7....");
  EXPECT_EQ(gRightMarks[3], "....7");
  EXPECT_EQ(ScreenText(7, 26, 53), Settings.MenuItems[0]) << "marks left on the old row";
  ExpectList(2);
}

TEST_F(HelpBrowserTest, TheSaverStopsTheAnimationAtTheEndOfItsFrame) {
  gLeftMarks.clear();
  gRightMarks.clear();
  gSampledRow = 7;
  SetTimerVector(SaverStartsAndSample);
  host.KeyAt(Milliseconds(1000), kEsc);
  Run();
  // The first frame ran out; no second frame was drawn, and the key was
  // still taken, 100 ms after it came.
  EXPECT_EQ(host.Elapsed(), Milliseconds(1100));
  ASSERT_GE(gLeftMarks.size(), 10u);
  EXPECT_EQ(gLeftMarks[0], "8....");
  for (std::size_t i = 1; i < gLeftMarks.size(); ++i) EXPECT_EQ(gLeftMarks[i], "3....") << "tick " << i + 1;
}

TEST_F(HelpBrowserTest, WithMouseSupportOnThereIsNoAnimation) {
  SetMouseEnabled(true);
  gMarkSeen = false;
  SetTimerVector(LookForMarks);
  host.KeyAt(Milliseconds(500), kEsc);
  Run();
  EXPECT_GE(host.Elapsed(), Milliseconds(600));
  EXPECT_LE(host.Elapsed(), Milliseconds(602));
  EXPECT_FALSE(gMarkSeen);
  EXPECT_EQ(ScreenText(7, 26, 53), Settings.MenuItems[0]);
  EXPECT_EQ(ForegroundRow(7).substr(25, 28), std::string(28, '0'));
  EXPECT_EQ(BackgroundRow(7).substr(25, 28), std::string(28, '3'));
  EXPECT_EQ(MouseDriver().pixelX, 1) << "the pointer starts at the top left";
  EXPECT_EQ(MouseDriver().pixelY, 1);
}

}  // namespace
