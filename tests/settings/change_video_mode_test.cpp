#include "settings/change_video_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

// One key as the keyboard buffer holds it: a plain character, or 0 and the
// scan code of an extended key.
struct Press {
  std::uint8_t ascii;
  std::uint8_t scan = 0;
};
Press Extended(std::uint8_t scan) { return {0, scan}; }

// What the timer sees while the dialog runs: the mode at each tick, and
// each "NEW=>" digit, which it blanks again so that the next writing of the
// digit counts anew.
struct Watch {
  static inline int* mode = nullptr;
  static inline std::vector<std::pair<Milliseconds, int>> modes;
  static inline int newDigitsWritten = 0;
  static inline std::vector<int> showCounters;
  static inline ScriptedHost* host = nullptr;
  static void Tick() {
    if (mode) modes.emplace_back(host->Elapsed(), *mode);
    if (CharacterAt(50, 14) != ' ') {
      ++newDigitsWritten;
      Screen().CharAt(50, 14) = ' ';
    }
    showCounters.push_back(MouseDriver().showCounter);
  }
  static void Install(ScriptedHost& on, int* watched) {
    host = &on;
    mode = watched;
    modes.clear();
    newDigitsWritten = 0;
    showCounters.clear();
    SetTimerVector(Tick);
  }
  // The mode as the last tick at or before `at` saw it.
  static int ModeAt(Milliseconds at) {
    int seen = -1;
    for (const auto& [time, value] : modes) {
      if (time <= at) seen = value;
    }
    return seen;
  }
};

class ChangeVideoModeTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ResetProgramSettings();
    StartMouseInterface();
    // As the main menu leaves the colours.
    SetForeground(0);
    SetBackground(0);
  }

  // A new host, screen and state for the next case of a table.
  void Fresh() {
    host = ScriptedHost();
    SetUp();
  }

  // Runs the dialog on `mode`; returns how long it took.
  Milliseconds Run(int& mode) {
    const Milliseconds start = host.Elapsed();
    ChangeVideoMode(mode);
    return host.Elapsed() - start;
  }

  void ClickAt(int at, int column, int row) {
    host.MouseAt(Milliseconds(at), column, row, true);
    host.MouseAt(Milliseconds(at + 50), column, row, false);
  }
};

// The dialog ends when its last pause is over, give or take a poll.
void ExpectEndsAt(Milliseconds elapsed, int at) {
  EXPECT_GE(elapsed, Milliseconds(at));
  EXPECT_LE(elapsed, Milliseconds(at + 2));
}

std::string NewDigit() { return ScreenText(14, 50, 50); }
std::string CurrentDigit() { return ScreenText(14, 35, 35); }

TEST_F(ChangeVideoModeTest, OpensOnPictureSixWithTheItemOfTheCurrentMode) {
  ClearScreen();
  DrawScreen(6);
  std::vector<std::string> picture;
  for (int row = 1; row <= 25; ++row) picture.push_back(ScreenRowText(row));
  const std::string newCell = NewDigit();
  struct Case {
    int mode;
    char item;
  };
  // Any mode above the plain four is the fifth item.
  const Case cases[] = {{0, '1'}, {1, '2'}, {2, '3'}, {3, '4'}, {259, '5'}, {7, '5'}, {256, '5'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    Fresh();
    // A screen left full of something else is cleared first.
    for (int row = 1; row <= 25; ++row) {
      GotoCell(1, row);
      WriteText(std::string(80, '#'));
    }
    host.Key(kEsc);
    int mode = c.mode;
    Run(mode);
    EXPECT_EQ(CurrentDigit(), std::string(1, c.item)) << ScreenDump();
    EXPECT_EQ(AttributeAt(35, 14), 0x0F) << "white on black";
    EXPECT_EQ(NewDigit(), newCell) << "nothing chosen, nothing after NEW=>";
    for (int row = 1; row <= 25; ++row) {
      std::string expected = picture[row - 1];
      if (row == 14) expected[34] = c.item;
      EXPECT_EQ(ScreenRowText(row), expected) << "row " << row;
    }
    EXPECT_EQ(mode, c.mode);
  }
}

TEST_F(ChangeVideoModeTest, KeysChooseKeepOrPutBack) {
  struct Case {
    const char* name;
    int modeBefore;
    std::vector<Press> keys;  // all typed at once; the dialog reads one a pass
    int modeAfter;
    char newDigit;  // ' ': nothing written after NEW=>
    int endsAt;     // virtual milliseconds: 150 a pass
  };
  const Case cases[] = {
      {"1 Enter", 3, {{'1'}, {kEnter}}, 0, '1', 300},
      {"2 Enter", 3, {{'2'}, {kEnter}}, 1, '2', 300},
      {"3 Enter", 3, {{'3'}, {kEnter}}, 2, '3', 300},
      {"4 Enter", 0, {{'4'}, {kEnter}}, 3, '4', 300},
      {"5 Enter", 3, {{'5'}, {kEnter}}, 259, '5', 300},
      {"2, 4, Enter", 3, {{'2'}, {'4'}, {kEnter}}, 3, '4', 450},
      {"5 then Esc puts the entry mode back", 3, {{'5'}, {kEsc}}, 3, '5', 300},
      {"1, 5, then Esc from mode 2", 2, {{'1'}, {'5'}, {kEsc}}, 2, '5', 450},
      {"3 from 50 lines", 259, {{'3'}, {kEnter}}, 2, '3', 300},
      {"Enter at once keeps the mode", 3, {{kEnter}}, 3, ' ', 150},
      {"Esc at once", 259, {{kEsc}}, 259, ' ', 150},
      {"0 chooses nothing but costs a pass", 3, {{'0'}, {kEnter}}, 3, ' ', 300},
      {"0 after a choice", 3, {{'2'}, {'0'}, {kEnter}}, 1, '2', 450},
      // Keys the dialog does not use are read within the same wait.
      {"unused keys", 3, {{'x'}, {'9'}, {'6'}, {' '}, {'/'}, {'1'}, {kEnter}}, 0, '1', 300},
      {"extended keys with no meaning here", 3, {Extended(72), Extended(59), Extended(80), {kEnter}}, 3, ' ', 150},
      // An extended key whose scan code is a code the dialog acts on acts
      // as that code: Alt+B (48) as "0", Alt+N (49) as "1", Alt+M, Alt+",",
      // Alt+"." and Alt+"/" as "2" to "5", Alt+"]" (27) as Esc.
      {"Alt+B as 0", 3, {Extended(48), {kEnter}}, 3, ' ', 300},
      {"Alt+N as 1", 3, {Extended(49), {kEnter}}, 0, '1', 300},
      {"Alt+M as 2", 3, {Extended(50), {kEnter}}, 1, '2', 300},
      {"Alt+, as 3", 3, {Extended(51), {kEnter}}, 2, '3', 300},
      {"Alt+. as 4", 0, {Extended(52), {kEnter}}, 3, '4', 300},
      {"Alt+/ as 5", 3, {Extended(53), {kEnter}}, 259, '5', 300},
      {"Alt+] as Esc", 3, {{'5'}, Extended(27)}, 3, '5', 300},
      {"Alt+] at once", 1, {Extended(27)}, 1, ' ', 150},
      // The code alone counts, as a scan code after a 0 too.
      {"0 and 13 as Enter", 3, {{'2'}, Extended(13)}, 1, '2', 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    for (const Press& p : c.keys) host.Key(p.ascii, p.scan);
    int mode = c.modeBefore;
    ExpectEndsAt(Run(mode), c.endsAt);
    EXPECT_EQ(mode, c.modeAfter);
    EXPECT_EQ(NewDigit(), std::string(1, c.newDigit)) << ScreenDump();
    if (c.newDigit != ' ') {
      EXPECT_EQ(AttributeAt(50, 14), 0x0F);
    }
    EXPECT_TRUE(host.ScriptDone()) << "every key was read";
  }
}

TEST_F(ChangeVideoModeTest, EachChoiceIsStoredAtOnceAndEscPutsTheEntryModeBack) {
  Settings.VideoMode = 2;
  host.KeyAt(Milliseconds(0), '5');
  host.KeyAt(Milliseconds(500), '1');
  host.KeyAt(Milliseconds(1000), kEsc);
  Watch::Install(host, &Settings.VideoMode);
  ExpectEndsAt(Run(Settings.VideoMode), 1150);
  EXPECT_EQ(Watch::ModeAt(Milliseconds(100)), 259) << "stored with the key, not at the end";
  EXPECT_EQ(Watch::ModeAt(Milliseconds(450)), 259);
  EXPECT_EQ(Watch::ModeAt(Milliseconds(600)), 0);
  EXPECT_EQ(Watch::ModeAt(Milliseconds(1100)), 0) << "the pause after Esc still shows the last choice";
  EXPECT_EQ(Settings.VideoMode, 2);
}

TEST_F(ChangeVideoModeTest, ClicksOnTheLabelsChooseAndBesideThemDoNothing) {
  struct Case {
    int column, row;
    int modeAfter;  // from mode 3
    char newDigit;
    int endsAt;  // Enter comes at 1000 ms
  };
  const Case cases[] = {
      // "[1]" to "[5]" and the columns of "[ESC]" above them.
      {24, 8, 0, '1', 1150},   {26, 8, 0, '1', 1150},   {28, 8, 0, '1', 1150},
      {26, 9, 1, '2', 1150},   {24, 9, 1, '2', 1150},   {25, 10, 2, '3', 1150},
      {28, 10, 2, '3', 1150},  {27, 11, 3, '4', 1150},  {24, 12, 259, '5', 1150},
      {28, 12, 259, '5', 1150},
      // "[ESC]": the dialog ends at once and keeps the mode.
      {24, 7, 3, ' ', 350},    {28, 7, 3, ' ', 350},
      // Beside the zone: on the frame, on the texts, above and below.
      {23, 9, 3, ' ', 1150},   {29, 9, 3, ' ', 1150},   {30, 9, 3, ' ', 1150},
      {22, 8, 3, ' ', 1150},   {23, 7, 3, ' ', 1150},   {29, 7, 3, ' ', 1150},
      {26, 6, 3, ' ', 1150},   {26, 13, 3, ' ', 1150},  {35, 14, 3, ' ', 1150},
      {50, 14, 3, ' ', 1150},  {1, 1, 3, ' ', 1150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.column << "," << c.row);
    Fresh();
    SetMouseEnabled(true);
    ClickAt(200, c.column, c.row);
    host.KeyAt(Milliseconds(1000), kEnter);
    int mode = 3;
    ExpectEndsAt(Run(mode), c.endsAt);
    EXPECT_EQ(mode, c.modeAfter);
    EXPECT_EQ(NewDigit(), std::string(1, c.newDigit)) << ScreenDump();
  }
}

TEST_F(ChangeVideoModeTest, AChoiceThenAClickOnEscKeepsTheChoice) {
  SetMouseEnabled(true);
  host.KeyAt(Milliseconds(0), '1');
  ClickAt(200, 26, 7);
  int mode = 3;
  ExpectEndsAt(Run(mode), 350);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(NewDigit(), "1");
}

TEST_F(ChangeVideoModeTest, AnyButtonCountsAndAQuickClickToo) {
  for (int button = 0; button < 3; ++button) {
    SCOPED_TRACE(testing::Message() << "button " << button);
    Fresh();
    SetMouseEnabled(true);
    // Press and release in one burst, as a terminal sends a quick click.
    host.MouseAt(Milliseconds(200), 25, 12, button == 0, button == 1, button == 2);
    host.MouseAt(Milliseconds(200), 25, 12);
    host.KeyAt(Milliseconds(1000), kEnter);
    int mode = 3;
    Run(mode);
    EXPECT_EQ(mode, 259);
  }
}

// With support on, a key that the dialog does not use acts through the
// place of the pointer; the keys it knows act alone, whatever the pointer
// rests on.
TEST_F(ChangeVideoModeTest, AKeyWithThePointerRestingOnALabel) {
  struct Case {
    const char* name;
    int column, row;  // where the pointer rests, no button down
    Press key;        // at 300 ms; Enter follows at 1000 ms if the dialog is still open
    int modeAfter;    // from mode 3
    char newDigit;
    int endsAt;
  };
  const Case cases[] = {
      {"x on [3]", 26, 10, {'x'}, 2, '3', 1150},
      {"x on [5]", 24, 12, {'x'}, 259, '5', 1150},
      {"x on [ESC] ends", 28, 7, {'x'}, 3, ' ', 450},
      {"x beside [2]", 30, 9, {'x'}, 3, ' ', 1150},
      {"an extended key's 0 on [1]", 26, 8, Extended(72), 0, '1', 1150},
      {"a digit chooses its own item", 26, 9, {'4'}, 3, '4', 1150},
      {"0 chooses nothing", 26, 9, {'0'}, 3, ' ', 1150},
      {"Enter keeps the mode", 26, 12, {kEnter}, 3, ' ', 450},
      {"Enter on [1]", 26, 8, {kEnter}, 3, ' ', 450},
      {"Esc puts back and writes nothing", 26, 9, {kEsc}, 3, ' ', 450},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    SetMouseEnabled(true);
    host.MouseAt(Milliseconds(100), c.column, c.row);
    host.KeyAt(Milliseconds(300), c.key.ascii, c.key.scan);
    host.KeyAt(Milliseconds(1000), kEnter);
    int mode = 3;
    ExpectEndsAt(Run(mode), c.endsAt);
    EXPECT_EQ(mode, c.modeAfter);
    EXPECT_EQ(NewDigit(), std::string(1, c.newDigit)) << ScreenDump();
  }
}

TEST_F(ChangeVideoModeTest, AHeldButtonChoosesAgainEveryPassAndFollowsThePointer) {
  SetMouseEnabled(true);
  // Held on "[1]" from 200 ms, dragged onto "[5]" at 560 ms, let go at 1275.
  host.MouseAt(Milliseconds(200), 26, 8, true);
  host.MouseAt(Milliseconds(560), 26, 12, true);
  host.MouseAt(Milliseconds(1275), 26, 12);
  host.KeyAt(Milliseconds(2000), kEnter);
  Watch::Install(host, &Settings.VideoMode);
  Settings.VideoMode = 3;
  ExpectEndsAt(Run(Settings.VideoMode), 2150);
  // Passes begin at 200, 350, 500, 650, ... 1250: eight writings of the
  // digit, one a pause, none after the button is let go.
  EXPECT_EQ(Watch::newDigitsWritten, 8);
  EXPECT_EQ(Watch::ModeAt(Milliseconds(640)), 0) << "the drag counts at the next pass";
  EXPECT_EQ(Watch::ModeAt(Milliseconds(720)), 259);
  EXPECT_EQ(Settings.VideoMode, 259);
}

TEST_F(ChangeVideoModeTest, AKeyIsReadAtThePaceOfTheHeldButton) {
  struct Case {
    bool held;
    int enterAt, endsAt;
  };
  // Held on "[2]" from 200 ms, each pass ends 150 ms after it began at 200,
  // 350, 500, 650: Enter waits for the next one.
  const Case cases[] = {{true, 600, 800}, {true, 660, 950}, {false, 600, 750}, {false, 660, 810}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.held ? "held" : "clicked") << ", Enter at " << c.enterAt);
    Fresh();
    SetMouseEnabled(true);
    host.MouseAt(Milliseconds(200), 26, 9, true);
    if (!c.held) host.MouseAt(Milliseconds(250), 40, 20);
    host.KeyAt(Milliseconds(c.enterAt), kEnter);
    int mode = 3;
    ExpectEndsAt(Run(mode), c.endsAt);
    EXPECT_EQ(mode, 1);
  }
}

TEST_F(ChangeVideoModeTest, AButtonHeldBesideTheLabelsWaitsForTheDrag) {
  SetMouseEnabled(true);
  host.MouseAt(Milliseconds(200), 34, 10, true);  // on "Mono 80 Columns"
  host.MouseAt(Milliseconds(700), 27, 10, true);  // onto "[3]"
  host.MouseAt(Milliseconds(760), 27, 10);
  host.KeyAt(Milliseconds(1000), kEnter);
  int mode = 3;
  ExpectEndsAt(Run(mode), 1150);
  EXPECT_EQ(mode, 2);
}

TEST_F(ChangeVideoModeTest, WithSupportOffClicksAreNotSeen) {
  ClickAt(200, 26, 9);
  ClickAt(400, 26, 7);
  host.KeyAt(Milliseconds(1000), kEnter);
  int mode = 3;
  ExpectEndsAt(Run(mode), 1150);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(NewDigit(), " ");
  EXPECT_EQ(MouseRegisterBlock.ax, 0) << "the mouse was polled";
}

TEST_F(ChangeVideoModeTest, ButtonFlagsLeftFromEarlierPollsAreIgnoredWithSupportOff) {
  Settings.MouseLeft = 1;
  Settings.MouseColumn = 26;
  Settings.MouseRow = 9;
  host.KeyAt(Milliseconds(500), kEnter);
  int mode = 3;
  ExpectEndsAt(Run(mode), 650);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(NewDigit(), " ");
}

TEST_F(ChangeVideoModeTest, ThePointerShowsAtTheTopLeftWhileOpenOnlyWithSupportOn) {
  for (bool support : {true, false}) {
    SCOPED_TRACE(testing::Message() << "support " << support);
    Fresh();
    SetMouseEnabled(support);
    MouseDriver().pixelX = 300;
    MouseDriver().pixelY = 100;
    host.KeyAt(Milliseconds(300), kEnter);
    Watch::Install(host, nullptr);
    int mode = 3;
    Run(mode);
    ASSERT_GE(Watch::showCounters.size(), 3u);
    EXPECT_EQ(Watch::showCounters[1], support ? 0 : -1) << "shown while open";
    EXPECT_EQ(MouseDriver().showCounter, -1) << "hidden after";
    EXPECT_EQ(MouseDriver().pixelX, support ? 1 : 300);
    EXPECT_EQ(MouseDriver().pixelY, support ? 1 : 100);
  }
}

}  // namespace
