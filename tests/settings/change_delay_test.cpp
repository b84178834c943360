#include "settings/change_delay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/pump.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kUp = 72, kDown = 80, kPgUp = 73, kPgDn = 81;
constexpr int kScaleColumn = 26;
constexpr std::uint8_t kMarker = 16;

// One key as the keyboard gives it: an extended key is a 0 and its scan code.
struct Key {
  std::uint8_t ascii;
  std::uint8_t scan = 0;
};
Key Extended(std::uint8_t scan) { return Key{0, scan}; }
Key Plain(char c) { return Key{static_cast<std::uint8_t>(c)}; }

// The dialog ends when its last pause is over, give or take a poll.
void ExpectEndsAt(Milliseconds elapsed, int at) {
  EXPECT_GE(elapsed, Milliseconds(at));
  EXPECT_LE(elapsed, Milliseconds(at + 2));
}

std::vector<int> gShowCounters;
void RecordShowCounter() { gShowCounters.push_back(MouseDriver().showCounter); }

class ChangeDelayTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    MouseDriver() = MouseDriverState{};
    StartMouseInterface();
    // The picture as it is drawn alone, to compare the meter with. The
    // main menu leaves the background black, as here.
    ClearScreen();
    DrawScreen(12);
    picture_ = Screen();
    ClearScreen();
    SetBackground(0);
  }

  // A new host, screen and state for the next case of a table.
  void Fresh() {
    host = ScriptedHost();
    SetUp();
  }

  void Script(int at, const std::vector<Key>& keys) {
    for (const Key& key : keys) host.KeyAt(Milliseconds(at), key.ascii, key.scan);
  }

  // A quick click: pressed at `at` and let go 10 ms later.
  void ClickAt(int at, int column, int row, bool left = true, bool right = false, bool middle = false) {
    host.MouseAt(Milliseconds(at), column, row, left, right, middle);
    host.MouseAt(Milliseconds(at + 10), column, row, false);
  }

  // The screen is picture 12 with the marker for `value` in its groove:
  // every other cell as the picture has it, the groove's old places too.
  void ExpectMeterShows(int value) {
    const int markerRow = 24 - value;
    int wrong = 0;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const bool marker = column == kScaleColumn && row == markerRow;
        const std::uint8_t character = marker ? kMarker : picture_.CharAt(column, row);
        const std::uint8_t attribute = marker ? 0x0F : picture_.AttrAt(column, row);
        if (CharacterAt(column, row) != character || AttributeAt(column, row) != attribute) {
          if (++wrong <= 5) {
            ADD_FAILURE() << "cell " << column << "," << row << " holds " << int(CharacterAt(column, row)) << " in "
                          << int(AttributeAt(column, row)) << ", not " << int(character) << " in " << int(attribute);
          }
        }
      }
    }
    if (wrong > 0) ADD_FAILURE() << wrong << " cells differ for the value " << value << "\n" << ScreenDump();
  }

  ScreenModel picture_;
};

TEST_F(ChangeDelayTest, TheMarkerShowsTheValueOnTheScale) {
  for (int value : {0, 1, 14, 19, 20}) {
    SCOPED_TRACE(testing::Message() << "entering with " << value);
    Fresh();
    host.Key(kEsc);
    ChangeDelay(static_cast<std::uint8_t>(value));
    ExpectMeterShows(value);
    // The row's label names the value the marker points at.
    const int label = (ScreenText(24 - value, 28, 28)[0] - '0') * 10 + (ScreenText(24 - value, 29, 29)[0] - '0');
    EXPECT_EQ(label, value);
  }
}

TEST_F(ChangeDelayTest, KeysStepTheValueAndEnterOrEscEnd) {
  struct Case {
    const char* name;
    int entry;
    std::vector<Key> keys;
    int result;
    int shown;   // the value the marker stands on at the end
    int endsAt;  // virtual milliseconds: the pauses of the steps
  };
  const Case cases[] = {
      {"Enter at once", 7, {Plain('\r')}, 7, 7, 0},
      {"Up", 7, {Extended(kUp), Plain('\r')}, 8, 8, 150},
      {"Up three times from 0", 0, {Extended(kUp), Extended(kUp), Extended(kUp), Plain('\r')}, 3, 3, 450},
      {"Down twice", 7, {Extended(kDown), Extended(kDown), Plain('\r')}, 5, 5, 300},
      {"Up at 20 still pauses", 20, {Extended(kUp), Plain('\r')}, 20, 20, 150},
      {"Down at 0 still pauses", 0, {Extended(kDown), Plain('\r')}, 0, 0, 150},
      {"PgUp goes to 20 after 20 ms", 3, {Extended(kPgUp), Plain('\r')}, 20, 20, 20},
      {"PgUp at 20 pauses as well", 20, {Extended(kPgUp), Plain('\r')}, 20, 20, 20},
      {"PgDn goes to 0 after 150 ms", 17, {Extended(kPgDn), Plain('\r')}, 0, 0, 150},
      {"PgDn at 0 pauses as well", 0, {Extended(kPgDn), Plain('\r')}, 0, 0, 150},
      {"PgUp then Down", 0, {Extended(kPgUp), Extended(kDown), Plain('\r')}, 19, 19, 170},
      {"Esc puts the value at entry back", 7, {Extended(kUp), Extended(kUp), Plain('\x1b')}, 7, 9, 300},
      {"Esc after PgDn", 12, {Extended(kPgDn), Plain('\x1b')}, 12, 0, 150},
      {"Esc at once", 4, {Plain('\x1b')}, 4, 4, 0},
      // Codes are matched whether or not a 0 came first.
      {"H acts as Up", 7, {Plain('H'), Plain('\r')}, 8, 8, 150},
      {"P acts as Down", 7, {Plain('P'), Plain('\r')}, 6, 6, 150},
      {"I acts as PgUp", 7, {Plain('I'), Plain('\r')}, 20, 20, 20},
      {"Q acts as PgDn", 7, {Plain('Q'), Plain('\r')}, 0, 0, 150},
      {"lower-case h, p, i, q do nothing", 7, {Plain('h'), Plain('p'), Plain('i'), Plain('q'), Plain('\r')}, 7, 7, 0},
      {"other keys do nothing", 7, {Plain('x'), Plain('+'), Plain(' '), Extended(59), Extended(71), Plain('\r')}, 7, 7,
       0},
      {"an extended key with the scan code of Enter saves", 7, {Extended(kUp), Extended(28), Key{0, kEnter}}, 8, 8, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Script(0, c.keys);
    const std::uint8_t result = ChangeDelay(static_cast<std::uint8_t>(c.entry));
    EXPECT_EQ(result, c.result);
    ExpectEndsAt(host.Elapsed(), c.endsAt);
    ExpectMeterShows(c.shown);
    EXPECT_TRUE(host.ScriptDone()) << "keys left unread";
  }
}

TEST_F(ChangeDelayTest, AKeyThatIsNotTheDialogsKeepsItWaiting) {
  // A key of no use never ends the wait; the next one of the dialog's does.
  host.KeyAt(Milliseconds(0), 'x');
  host.KeyAt(Milliseconds(400), 0, kDown);
  host.KeyAt(Milliseconds(1000), kEnter);
  EXPECT_EQ(ChangeDelay(5), 4);
  ExpectEndsAt(host.Elapsed(), 1000);
}

TEST_F(ChangeDelayTest, ClicksActOnTheirZonesOnly) {
  struct Case {
    int column, row;
    int result;
    int shown;
    int endsAt;
  };
  // Every case enters with 5 and steps to 6 with the Up key first, so that
  // saving and leaving tell apart; a click at 300, Enter at 1000.
  const Case cases[] = {
      // The up-arrow and its brackets.
      {52, 10, 7, 7, 1000}, {51, 10, 6, 6, 1000}, {53, 10, 6, 6, 1000},
      // The down-arrow.
      {52, 11, 5, 5, 1000}, {51, 11, 6, 6, 1000}, {53, 11, 6, 6, 1000}, {52, 9, 6, 6, 1000}, {52, 13, 6, 6, 1000},
      // "PgUp" is columns 52-55 of row 12.
      {52, 12, 20, 20, 1000}, {55, 12, 20, 20, 1000}, {51, 12, 6, 6, 1000}, {56, 12, 6, 6, 1000},
      // "PgDn" is columns 62-65 of row 12.
      {62, 12, 0, 0, 1000}, {65, 12, 0, 0, 1000}, {61, 12, 6, 6, 1000}, {66, 12, 6, 6, 1000},
      // "ENTER" is columns 61-65 of row 10: saves at once.
      {61, 10, 6, 6, 300}, {65, 10, 6, 6, 300}, {60, 10, 6, 6, 1000}, {66, 10, 6, 6, 1000},
      // "ESC" is columns 63-65 of row 11: the value at entry, at once.
      {63, 11, 5, 6, 300}, {65, 11, 5, 6, 300}, {62, 11, 6, 6, 1000}, {66, 11, 6, 6, 1000}, {64, 12, 0, 0, 1000},
      // The scale: column 26 of rows 4-24 saves the value of the row at
      // once, and the marker stays where it was.
      {26, 10, 14, 6, 300}, {26, 4, 20, 6, 300}, {26, 24, 0, 6, 300}, {26, 18, 6, 6, 300},
      {26, 3, 6, 6, 1000}, {26, 25, 6, 6, 1000}, {25, 10, 6, 6, 1000}, {27, 10, 6, 6, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.column << "," << c.row);
    Fresh();
    SetMouseEnabled(true);
    host.KeyAt(Milliseconds(0), 0, kUp);
    ClickAt(300, c.column, c.row);
    host.KeyAt(Milliseconds(1000), kEnter);
    EXPECT_EQ(ChangeDelay(5), c.result);
    ExpectEndsAt(host.Elapsed(), c.endsAt);
    ExpectMeterShows(c.shown);
  }
}

TEST_F(ChangeDelayTest, AnyButtonCounts) {
  for (int button = 0; button < 3; ++button) {
    SCOPED_TRACE(testing::Message() << "button " << button);
    Fresh();
    SetMouseEnabled(true);
    ClickAt(100, 52, 10, button == 0, button == 1, button == 2);
    host.KeyAt(Milliseconds(1000), kEnter);
    EXPECT_EQ(ChangeDelay(5), 6);
  }
}

TEST_F(ChangeDelayTest, AHeldButtonStepsAtThePaceOfItsPause) {
  // Pressed at 100 ms: the steps end at 250, 400, 550, ... and the button is
  // read again after each, so a button let go 80 ms into the k-th pause has
  // made k steps.
  struct Case {
    int column, row;
    int entry;
    int heldMs;
    int result;
  };
  const Case cases[] = {
      {52, 10, 0, 80, 1},   {52, 10, 0, 230, 2},   {52, 10, 0, 380, 3},  {52, 10, 0, 980, 7},
      {52, 10, 0, 1880, 13},
      {52, 10, 15, 1880, 20},  // the top holds, however long
      {52, 11, 20, 380, 17},   {52, 11, 20, 980, 13},  {52, 11, 3, 980, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << c.heldMs << " ms at " << c.column << "," << c.row);
    Fresh();
    SetMouseEnabled(true);
    host.MouseAt(Milliseconds(100), c.column, c.row, true);
    host.MouseAt(Milliseconds(100 + c.heldMs), c.column, c.row, false);
    host.KeyAt(Milliseconds(5000), kEnter);
    EXPECT_EQ(ChangeDelay(static_cast<std::uint8_t>(c.entry)), c.result);
    ExpectMeterShows(c.result);
  }
}

TEST_F(ChangeDelayTest, AButtonHeldBesideAZoneWaitsUntilItIsDraggedOntoOne) {
  SetMouseEnabled(true);
  host.MouseAt(Milliseconds(100), 53, 10, true);  // the bracket beside the up-arrow
  host.MouseAt(Milliseconds(700), 61, 10, true);  // dragged onto "ENTER"
  EXPECT_EQ(ChangeDelay(9), 9);
  ExpectEndsAt(host.Elapsed(), 700);
}

TEST_F(ChangeDelayTest, AKeyWinsOverThePointer) {
  // Up and a click on "ENTER" at the same moment: the key acts alone, and
  // the click, read with it, is spent.
  SetMouseEnabled(true);
  host.KeyAt(Milliseconds(100), 'H');
  ClickAt(100, 61, 10);
  host.KeyAt(Milliseconds(1000), kEsc);
  EXPECT_EQ(ChangeDelay(5), 5);
  ExpectEndsAt(host.Elapsed(), 1000);
  ExpectMeterShows(6);
}

TEST_F(ChangeDelayTest, WithSupportOffOnlyKeysAct) {
  ClickAt(100, 52, 10);  // Up
  ClickAt(200, 26, 10);  // the scale
  ClickAt(300, 61, 10);  // ENTER
  host.KeyAt(Milliseconds(1000), 0, kDown);
  host.KeyAt(Milliseconds(1000), kEnter);
  EXPECT_EQ(ChangeDelay(5), 4);
  ExpectEndsAt(host.Elapsed(), 1150);
  EXPECT_EQ(MouseRegisterBlock.ax, 0) << "the mouse was polled";
}

TEST_F(ChangeDelayTest, FlagsAndPositionLeftFromAnEarlierPollDoNotActWithSupportOff) {
  Settings.MouseLeft = 1;
  Settings.MouseColumn = 61;
  Settings.MouseRow = 10;
  host.KeyAt(Milliseconds(500), 'H');
  host.KeyAt(Milliseconds(900), kEnter);
  EXPECT_EQ(ChangeDelay(5), 6);
  ExpectEndsAt(host.Elapsed(), 900);
}

TEST_F(ChangeDelayTest, PointerShownAtTheTopLeftWhileOpenWithSupportOnAndHiddenAfter) {
  struct Case {
    bool support;
    std::uint8_t key;
    int duringDialog, after;
  };
  const Case cases[] = {
      {true, kEsc, 0, -1}, {true, kEnter, 0, -1}, {false, kEsc, -1, -1}, {false, kEnter, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "support " << c.support << ", key " << int(c.key));
    Fresh();
    SetMouseEnabled(c.support);
    MouseDriver().pixelX = 300;
    MouseDriver().pixelY = 100;
    gShowCounters.clear();
    SetTimerVector(RecordShowCounter);
    host.KeyAt(Milliseconds(300), c.key);
    ChangeDelay(5);
    ASSERT_GE(gShowCounters.size(), 3u);
    EXPECT_EQ(gShowCounters[1], c.duringDialog);  // the tick at 110 ms
    EXPECT_EQ(MouseDriver().showCounter, c.after);
    EXPECT_EQ(MouseDriver().pixelX, c.support ? 1 : 300);
    EXPECT_EQ(MouseDriver().pixelY, c.support ? 1 : 100);
  }
}

TEST_F(ChangeDelayTest, AClickOnEscHidesThePointer) {
  SetMouseEnabled(true);
  ClickAt(100, 64, 11);
  EXPECT_EQ(ChangeDelay(5), 5);
  EXPECT_EQ(MouseDriver().showCounter, -1);
}

}  // namespace
