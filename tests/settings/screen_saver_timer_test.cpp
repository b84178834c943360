/*
 * Runs the screen saver time dialog and its minute conversions against a scripted host whose keys,
 * mouse and clock are virtual. A test queues input, lets the dialog work on a tick count, and then
 * checks the stored count, the minutes on the screen and the virtual time taken. The minutes are
 * read by comparing the screen with looks that the fixture draws before a test. Where the course
 * over time matters, a timer handler notes what each tick sees in globals, so these must be
 * cleared and the handler installed after the fixture is fresh and before the dialog starts.
 */
#include "settings/screen_saver_timer.h"

#include <gtest/gtest.h>

#include <array>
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

// An extended key has 0 as its character and is told apart by its scan code alone.
struct Key {
  std::uint8_t ascii, scan;
};
constexpr Key Extended(std::uint8_t scan) { return {0, scan}; }
constexpr Key kEnterKey = {kEnter, 28};
constexpr Key kEscKey = {kEsc, 1};
constexpr Key kPlusKey = {'+', 13};  // Shift and the "=" key

using Cells = std::vector<std::uint8_t>;

// Copies the first 4000 bytes, two for each of the 80 by 25 cells, so a comparison covers colours
// as well as characters.
Cells VisibleCells() {
  const auto& c = Screen().cells;
  return Cells(c.begin(), c.begin() + 2 * 80 * 25);
}

// What the screen looks like with the timer picture alone (index 0) and
// with each minute count drawn over it (1 to 30), on a cleared screen.
std::array<Cells, 31> gLooks;

// The minutes that the whole screen shows: 0 for the timer picture with no
// number drawn over it, -1 for anything else.
int ShownMinutes() {
  // One snapshot is compared with every look, and the first match wins. A half-drawn screen or a
  // leftover from another picture matches none and gives -1.
  const Cells now = VisibleCells();
  for (int m = 0; m <= 30; ++m) {
    if (now == gLooks[m]) return m;
  }
  return -1;
}

// Each change of the shown minutes and the virtual time of the tick that
// first saw it.
const ScriptedHost* gClock = nullptr;
std::vector<std::pair<int, int>> gChanges;  // milliseconds, minutes
// Runs as a timer handler, which takes no arguments, so it works through globals; gClock must
// point to the host before the first tick. An entry is added only when the minutes differ from the
// last one, so a screen that stands still leaves a single entry however many ticks pass.
void RecordChange() {
  const int m = ShownMinutes();
  if (gChanges.empty() || gChanges.back().second != m) {
    gChanges.emplace_back(static_cast<int>(gClock->Elapsed().count()), m);
  }
}

std::vector<int> gShowCounters;
void RecordShowCounter() { gShowCounters.push_back(MouseDriver().showCounter); }

class ScreenSaverTimerTest : public ScriptedConsoleTest {
 protected:
  // Draws the reference looks with the same pictures the dialog uses: 5 for the timer, then 15 to
  // 44 for the counts 1 to 30. Clearing before each one keeps the digits of the previous count out
  // of the next look.
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    for (int m = 0; m <= 30; ++m) {
      ClearScreen();
      DrawScreen(5);
      if (m > 0) DrawScreen(14 + m);
      gLooks[m] = VisibleCells();
    }
    // Without this the picture for 30 minutes would still stand on the screen when the test
    // begins.
    ClearScreen();
  }

  // A new host, screen and state for the next case of a table.
  void Fresh() {
    // The tests compare the host's elapsed time with absolute end times, so each case needs a
    // clock that starts again.
    host = ScriptedHost();
    SetUp();
  }

  void Press(const std::vector<Key>& keys) {
    for (const Key& key : keys) host.Key(key.ascii, key.scan);
  }

  // Runs the dialog on `ticks` and returns what it stored.
  int Run(int ticks) {
    // The dialog writes its result back into its argument, so the by-value parameter serves as the
    // variable it edits and the caller's number stays as it was.
    ScreenSaverTimer(ticks);
    return ticks;
  }
};

// The dialog ends at the moment its last pause is over, give or take a poll.
void ExpectEndsAt(Milliseconds elapsed, int at) {
  EXPECT_GE(elapsed, Milliseconds(at));
  EXPECT_LE(elapsed, Milliseconds(at + 2));
}

// The count must not be negative, since the cast would turn it into a huge length.
std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// The pairs in the table sit on both sides of each rounding step: 1637 ticks are just under one
// and a half minutes and give 1, while 1638 are exactly one and a half and give 2. Below zero the
// same rule mirrors, so -545 gives 0 and -546 gives -1.
TEST(SaverTimeConversion, TicksToMinutesRoundsHalvesAwayFromZero) {
  struct Case {
    int ticks, minutes;
  };
  // A minute is 1092 ticks; 546 is half of one.
  const Case cases[] = {
      {5460, 5},   {0, 0},      {1, 0},      {545, 0},     {546, 1},     {1091, 1},    {1092, 1},
      {1637, 1},   {1638, 2},   {2729, 2},   {2730, 3},    {3821, 3},    {3822, 4},    {4913, 4},
      {4914, 5},   {5459, 5},   {5461, 5},   {6005, 5},    {6006, 6},    {12557, 11},  {12558, 12},
      {31121, 28}, {31122, 29}, {32213, 29}, {32214, 30},  {32760, 30},  {32767, 30},  {-545, 0},
      {-546, -1},  {-1092, -1}, {-1638, -2}, {-2730, -3},  {-32768, -30},
  };
  for (const Case& c : cases) EXPECT_EQ(TicksToMinutes(c.ticks), c.minutes) << c.ticks << " ticks";
}

// The largest count, 30 minutes, is 32760 ticks, which still fits a signed 16-bit number; 31
// minutes would not.
TEST(SaverTimeConversion, MinutesToTicksIsMinutesTimes1092AndBack) {
  for (int m = 1; m <= 30; ++m) {
    EXPECT_EQ(MinutesToTicks(m), m * 1092) << m << " minutes";
    EXPECT_EQ(TicksToMinutes(MinutesToTicks(m)), m) << m << " minutes";
  }
  EXPECT_EQ(MinutesToTicks(0), 0);
  EXPECT_EQ(MinutesToTicks(-1), -1092);
  EXPECT_EQ(MinutesToTicks(-30), -32760);
}

// The screen is filled with a mark and an odd colour instead of being cleared, so that even a
// blank written by a picture shows up as a change.
TEST_F(ScreenSaverTimerTest, DrawMinutesDrawsTheNumberPicturesAndNothingElse) {
  const auto fillWithMarks = [] {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        Screen().CharAt(column, row) = 0x01;
        Screen().AttrAt(column, row) = 0xC5;
      }
    }
  };
  fillWithMarks();
  const Cells marks = VisibleCells();
  for (int m = 1; m <= 30; ++m) {
    fillWithMarks();
    DrawScreen(14 + m);
    const Cells picture = VisibleCells();
    fillWithMarks();
    DrawMinutes(m);
    EXPECT_EQ(VisibleCells(), picture) << m << " minutes";
    EXPECT_NE(VisibleCells(), marks) << m << " minutes drew nothing";
  }
  // Next to the number pictures lie the dialog pictures and the help pages.
  for (int m : {0, -1, -13, -14, -15, 31, 32, 43, 44, 57, 100, 32767, -32768}) {
    // Added to 14 these would name other pictures, for example 1 for -13 and 45 for 31, so
    // DrawMinutes has to refuse everything outside 1 to 30.
    fillWithMarks();
    DrawMinutes(m);
    EXPECT_EQ(VisibleCells(), marks) << m << " minutes drew something";
  }
}

// Both ways out store whole minutes, never the raw count: 5500 ticks open as 5 minutes, and Esc
// after two steps stores 5 * 1092 = 5460 while the screen still shows 7. Keys without a meaning
// cost no time, so the row with many of them ends after the single pause of its "+".
TEST_F(ScreenSaverTimerTest, KeysStepTheMinutesAndBothWaysOutStore) {
  struct Case {
    const char* name;
    int ticksAtEntry;
    std::string keys;
    int shownAtEnd;  // 0: the timer picture with no number over it
    int stored;
    int endsAt;  // virtual milliseconds: 200 for each "+" or "-"
  };
  const Case cases[] = {
      {"Enter at once keeps the start value", 5460, "\r", 5, 5460, 0},
      {"+ then Enter", 5460, "+\r", 6, 6552, 200},
      {"- then Enter", 5460, "-\r", 4, 4368, 200},
      {"+ 25 times from 5 reaches 30", 5460, Repeat('+', 25) + "\r", 30, 32760, 5000},
      {"+ at 30 stays and still pauses", 32760, "+\r", 30, 32760, 200},
      {"+ 27 times from 5 stops at 30, pausing each time", 5460, Repeat('+', 27) + "\r", 30, 32760, 5400},
      {"- at 1 stays and still pauses", 1092, "-\r", 1, 1092, 200},
      {"- 6 times from 5 stops at 1", 5460, "------\r", 1, 1092, 1200},
      {"up and down again", 5460, "++-+--\r", 5, 5460, 1200},
      {"stepping to 12 then Esc stores the minutes at entry", 5460, Repeat('+', 7) + "\x1b", 12, 5460, 1400},
      {"Esc at once", 1092, "\x1b", 1, 1092, 0},
      {"Esc from between two minutes stores whole minutes", 5500, "++\x1b", 7, 5460, 400},
      {"Enter from between two minutes stores whole minutes", 6005, "\r", 5, 5460, 0},
      {"a half minute rounds up", 546, "\r", 1, 1092, 0},
      {"other keys do nothing", 5460, "=_hHPxX09 \t\b+\r", 6, 6552, 200},
      {"the largest count opens on 30", 32767, "\r", 30, 32760, 0},
      {"no time shows no number; + steps to 1", 0, "+\r", 1, 1092, 200},
      {"no time; - stays below 1", 0, "-\r", 0, 0, 200},
      {"no time; Esc stores it again", 0, "\x1b", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    host.Type(c.keys);
    const int stored = Run(c.ticksAtEntry);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(ShownMinutes(), c.shownAtEnd) << ScreenDump();
    ExpectEndsAt(host.Elapsed(), c.endsAt);
    EXPECT_TRUE(host.ScriptDone());
  }
}

// Esc comes only after 500 ms, so several ticks look at the waiting dialog. Exactly one recorded
// entry means that the first tick already saw the finished screen and that nothing was redrawn
// later.
TEST_F(ScreenSaverTimerTest, OpensOnTheTimerPictureWithTheMinutesOfTheTickCount) {
  struct Case {
    int ticks, shown;
  };
  const Case cases[] = {{5460, 5}, {1092, 1}, {10920, 10}, {21840, 20}, {32760, 30}, {12000, 11}, {1, 0}};
  std::vector<int> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ticks << " ticks");
    Fresh();
    // Whatever stood on the screen before goes.
    DrawScreen(4);
    host.KeyAt(Milliseconds(500), kEsc);
    int ticks = c.ticks;
    gClock = &host;
    gChanges.clear();
    SetTimerVector(RecordChange);
    ScreenSaverTimer(ticks);
    ASSERT_FALSE(gChanges.empty());
    EXPECT_EQ(gChanges.front().second, c.shown);
    EXPECT_EQ(gChanges.size(), 1u) << "the screen changed while the dialog waited";
  }
}

// A "+" comes before the codes for Esc and Enter because the stored value then tells them apart:
// Esc gives back 5460, Enter stores 6552. Up and Down share their scan codes with the letters "H"
// and "P", which the dialog does not use either.
TEST_F(ScreenSaverTimerTest, ExtendedKeysWithTheCodeOfAKeyActAsThatKey) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int stored;
    int endsAt;
  };
  const Case cases[] = {
      {"0 and 43 (Alt+\\) act as +", {Extended(43), kEnterKey}, 6552, 200},
      {"0 and 45 (Alt+X) act as -", {Extended(45), kEnterKey}, 4368, 200},
      {"0 and 27 (Alt+]) act as Esc", {kPlusKey, Extended(27)}, 5460, 200},
      {"0 and 13 act as Enter", {kPlusKey, Extended(13)}, 6552, 200},
      {"the keypad's + and - step", {{'+', 78}, {'-', 74}, {'+', 78}, kEnterKey}, 6552, 600},
      {"Up, Down, PgUp, PgDn, Left and Right do nothing",
       {Extended(72), Extended(80), Extended(73), Extended(81), Extended(75), Extended(77), kEnterKey},
       5460,
       0},
      {"F1, Ins and Del do nothing", {Extended(59), Extended(82), Extended(83), kEnterKey}, 5460, 0},
      {"= and _ on the keys of + and - do nothing", {{'=', 13}, {'_', 12}, kEnterKey}, 5460, 0},
      {"Esc as the keyboard gives it", {kPlusKey, kEscKey}, 5460, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Press(c.keys);
    EXPECT_EQ(Run(5460), c.stored);
    ExpectEndsAt(host.Elapsed(), c.endsAt);
    EXPECT_TRUE(host.ScriptDone());
  }
}

TEST_F(ScreenSaverTimerTest, ClicksActOnTheirZonesOnly) {
  struct Case {
    int column, row;
    int shown, stored;
    int endsAt;
  };
  // "+" is pressed first, so that Exit and Save tell apart. The click comes
  // at 500, Enter at 1500.
  const Case cases[] = {
      {24, 3, 7, 7644, 1500},  // "+"
      {24, 4, 5, 5460, 1500},  // "-"
      {52, 3, 6, 5460, 500},   // "ESC"
      {53, 3, 6, 5460, 500},   {54, 3, 6, 5460, 500},
      {49, 4, 6, 6552, 500},  // "RETURN"
      {52, 4, 6, 6552, 500},   {54, 4, 6, 6552, 500},
      // Beside the zones nothing happens until Enter.
      {23, 3, 6, 6552, 1500},  {25, 3, 6, 6552, 1500},  {23, 4, 6, 6552, 1500},  {25, 4, 6, 6552, 1500},
      {24, 2, 6, 6552, 1500},  {24, 5, 6, 6552, 1500},  {51, 3, 6, 6552, 1500},  {55, 3, 6, 6552, 1500},
      {52, 2, 6, 6552, 1500},  {48, 4, 6, 6552, 1500},  {55, 4, 6, 6552, 1500},  {52, 5, 6, 6552, 1500},
      {40, 12, 6, 6552, 1500}, {1, 1, 6, 6552, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.column << "," << c.row);
    Fresh();
    SetMouseEnabled(true);
    host.Key('+');
    // The button is down for 50 ms, less than the 200 ms pause after a step, so a click on "+" or
    // "-" steps once: 5, then 6 by the key, then 7 by the click, stored as 7644.
    host.MouseAt(Milliseconds(500), c.column, c.row, true);
    host.MouseAt(Milliseconds(550), c.column, c.row, false);
    host.KeyAt(Milliseconds(1500), kEnter);
    EXPECT_EQ(Run(5460), c.stored);
    EXPECT_EQ(ShownMinutes(), c.shown) << ScreenDump();
    ExpectEndsAt(host.Elapsed(), c.endsAt);
    // A click that ends the dialog at 500 leaves the release and Enter unread in the script.
    EXPECT_EQ(host.ScriptDone(), c.endsAt == 1500) << "Enter read or left";
  }
}

// The first click steps 5 to 6 and its pause is over at 500; the second, on "RETURN" at 600,
// stores 6552 and ends the dialog without a pause.
TEST_F(ScreenSaverTimerTest, AnyButtonCounts) {
  for (int button = 0; button < 3; ++button) {
    SCOPED_TRACE(testing::Message() << "button " << button);
    Fresh();
    SetMouseEnabled(true);
    host.MouseAt(Milliseconds(300), 24, 3, button == 0, button == 1, button == 2);
    host.MouseAt(Milliseconds(350), 24, 3);
    host.MouseAt(Milliseconds(600), 50, 4, button == 0, button == 1, button == 2);
    host.MouseAt(Milliseconds(650), 50, 4);
    EXPECT_EQ(Run(5460), 6552);
    ExpectEndsAt(host.Elapsed(), 600);
  }
}

// A step is taken at the start of each pass while the button is down. Pressed at 500 and released
// at 1590, "+" acts at 500, 700, 900, 1100, 1300 and 1500, which makes six steps from 5 to 11; the
// pass at 1700 finds the button up.
TEST_F(ScreenSaverTimerTest, AHeldButtonStepsOnceAPause) {
  struct Case {
    const char* name;
    int column, row;
    int releasedAt;         // pressed at 500
    std::vector<int> shown; // the minutes after each step, from 5
  };
  const Case cases[] = {
      {"a click on +", 24, 3, 550, {6}},
      {"+ held over one pause", 24, 3, 750, {6, 7}},
      {"+ held for a second", 24, 3, 1590, {6, 7, 8, 9, 10, 11}},
      {"- held down to 1 and on", 24, 4, 2390, {4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    SetMouseEnabled(true);
    host.MouseAt(Milliseconds(500), c.column, c.row, true);
    host.MouseAt(Milliseconds(c.releasedAt), c.column, c.row, false);
    host.KeyAt(Milliseconds(4000), kEnter);
    gClock = &host;
    gChanges.clear();
    SetTimerVector(RecordChange);
    const int stored = Run(5460);
    EXPECT_EQ(stored, c.shown.back() * 1092);
    ExpectEndsAt(host.Elapsed(), 4000);
    // The first look is the number at entry; then one change a step, each
    // drawn when its pause of 200 ms is over and seen by the next tick.
    ASSERT_EQ(gChanges.size(), c.shown.size() + 1) << "changes seen: " << gChanges.size();
    EXPECT_EQ(gChanges[0].second, 5);
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      const int drawnAt = 700 + 200 * static_cast<int>(i);
      EXPECT_EQ(gChanges[i + 1].second, c.shown[i]) << "step " << i + 1;
      EXPECT_GE(gChanges[i + 1].first, drawnAt) << "step " << i + 1;
      // Timer ticks come about 55 ms apart, so a new number is seen less than 60 ms after it is
      // drawn.
      EXPECT_LT(gChanges[i + 1].first, drawnAt + 60) << "step " << i + 1;
    }
  }
}

TEST_F(ScreenSaverTimerTest, AHeldButtonGoesOnPausingAtTheBound) {
  // From 1, "-" held for a second steps nothing but still waits its 200 ms
  // a pass: Enter, read in the pass after the release, ends the dialog on
  // the pace of the pauses.
  SetMouseEnabled(true);
  host.MouseAt(Milliseconds(500), 24, 4, true);
  host.MouseAt(Milliseconds(1450), 24, 4, false);
  // Passes begin at 500, 700, 900, 1100 and 1300, and the last pause runs to 1500. Enter at 1450
  // falls into it and is read at 1500; if the bound skipped the pause, the dialog would end at
  // 1450.
  host.KeyAt(Milliseconds(1450), kEnter);
  EXPECT_EQ(Run(1092), 1092);
  ExpectEndsAt(host.Elapsed(), 1500);
  EXPECT_EQ(ShownMinutes(), 1);
}

TEST_F(ScreenSaverTimerTest, AKnownKeyWinsOverTheButton) {
  // The button rests on "-"; the "+" read at the same time acts alone.
  SetMouseEnabled(true);
  // The stored 6552 shows that only the key acted: the button alone would give 4368, and both
  // together 5460. The release at 550 lies within the pause after the "+", so the next pass finds
  // no button down.
  host.MouseAt(Milliseconds(500), 24, 4, true);
  host.KeyAt(Milliseconds(500), '+');
  host.MouseAt(Milliseconds(550), 24, 4, false);
  host.KeyAt(Milliseconds(1000), kEnter);
  EXPECT_EQ(Run(5460), 6552);
}

// The clicks lie on "+" and "ESC". If they were seen, the dialog would step once and end early;
// instead it waits for Enter at 1000 and keeps 5460.
TEST_F(ScreenSaverTimerTest, WithSupportOffClicksAreNotSeen) {
  host.Click(24, 3);
  host.MouseAt(Milliseconds(300), 52, 3, true);
  host.MouseAt(Milliseconds(350), 52, 3);
  host.KeyAt(Milliseconds(1000), kEnter);
  EXPECT_EQ(Run(5460), 5460);
  ExpectEndsAt(host.Elapsed(), 1000);
  EXPECT_EQ(MouseRegisterBlock.ax, 0) << "the mouse was polled";
}

// The mouse driver shows the pointer while its counter is 0 and hides it at -1. With support off,
// neither the counter nor the position set here may change; with it on, the dialog moves the
// pointer to 1,1.
TEST_F(ScreenSaverTimerTest, PointerShownWhileOpenWithSupportOnAndHiddenAfter) {
  struct Case {
    bool support;
    std::uint8_t key;
    int duringDialog, after;
  };
  const Case cases[] = {{true, kEsc, 0, -1}, {true, kEnter, 0, -1}, {false, kEsc, -1, -1}, {false, kEnter, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "support " << c.support << ", key " << int(c.key));
    Fresh();
    SetMouseEnabled(c.support);
    MouseDriver().pixelX = 300;
    MouseDriver().pixelY = 100;
    gShowCounters.clear();
    SetTimerVector(RecordShowCounter);
    host.KeyAt(Milliseconds(300), c.key);
    Run(5460);
    // The key comes at 300 ms, late enough for at least three ticks; the third sample is the one
    // taken as the state of the open dialog.
    ASSERT_GE(gShowCounters.size(), 3u);
    EXPECT_EQ(gShowCounters[2], c.duringDialog);
    EXPECT_EQ(MouseDriver().showCounter, c.after);
    EXPECT_EQ(MouseDriver().pixelX, c.support ? 1 : 300);
    EXPECT_EQ(MouseDriver().pixelY, c.support ? 1 : 100);
  }
}

}  // namespace
