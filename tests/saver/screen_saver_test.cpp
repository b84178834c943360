/*
 * Drives the screen saver through scripted time and checks when it starts, what it draws and what
 * it puts back. Keys and mouse events are queued on the scripted host first; the pump, or a
 * program loop that waits for input, then carries the clock forward tick by tick. The tests
 * compare the idle count and the saver flags at chosen ticks, and the visible cells with a copy
 * taken before the saver began. Events are placed between two ticks, so a test can look at the
 * screen just before an event and again one tick after it.
 */
#include "saver/screen_saver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ansi/capture.h"
#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/pump.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

using std::chrono::milliseconds;

constexpr std::uint8_t kPaintAttribute = 0x1E;  // yellow on blue
constexpr int kLogoRows = 14;

// The moment tick `tick` falls due, plus `after`: a time between two ticks.
milliseconds TickTime(std::uint32_t tick, milliseconds after = milliseconds(20)) {
  // The product is cut to whole milliseconds only once, so the error stays under one millisecond
  // however large the tick. A tick lasts about 55 ms, so the default 20 ms puts an event for tick
  // 5650 after that tick and before 5651.
  return std::chrono::duration_cast<milliseconds>(kTickPeriod * tick) + after;
}

// Every visible cell, character then attribute.
std::vector<std::uint8_t> VisibleCells() {
  // Two bytes a cell, and only as many cells as the current mode shows, so the same helper serves
  // 25 and 50 rows.
  const auto count = 2 * static_cast<std::size_t>(ScreenColumns() * ScreenRows());
  return std::vector<std::uint8_t>(Screen().cells.begin(), Screen().cells.begin() + count);
}

// A screen where no two neighbouring cells are alike, blink bits included,
// the cursor off the top left and colours of its own.
void PaintScreen() {
  std::uint8_t* cells = VideoCells();
  // Characters run from 33 to 122 and attributes from 1 to 255, so no painted cell is a space or
  // has attribute 0. A painted cell left outside the logo therefore fails LogoShown.
  for (int i = 0; i < ScreenColumns() * ScreenRows(); ++i) {
    cells[2 * i] = static_cast<std::uint8_t>('!' + i % 90);
    cells[2 * i + 1] = static_cast<std::uint8_t>(1 + i % 255);
  }
  GotoCell(33, 17);
  // Foreground 14 on background 1 packs to 0x1E, which is kPaintAttribute.
  SetForeground(14);
  SetBackground(1);
}

// The logo on a black screen: every row outside its 14 rows blank in black
// on black, and its rows not blank.
::testing::AssertionResult LogoShown() {
  // The top row is asked for at each call because the logo moves down a row with each new drawing.
  const int top = SaverLogoTopRow();
  int drawn = 0;
  for (int row = 1; row <= ScreenRows(); ++row) {
    const bool inLogo = row >= top && row < top + kLogoRows;
    for (int column = 1; column <= ScreenColumns(); ++column) {
      const bool blank = CharacterAt(column, row) == ' ' && AttributeAt(column, row) == 0;
      if (!inLogo && !blank) {
        return ::testing::AssertionFailure() << "cell " << column << "," << row << " outside the logo\n"
                                             << ScreenDump();
      }
      if (inLogo && !blank) ++drawn;
    }
  }
  // Without a minimum, a wholly black screen would pass, since nothing outside the logo would be
  // wrong.
  if (drawn < 200) return ::testing::AssertionFailure() << "no logo at row " << top << "\n" << ScreenDump();
  return ::testing::AssertionSuccess();
}

class ScreenSaverTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    // About five minutes at 18.2065 ticks a second. Tests that need another limit set it after
    // this has run.
    Settings.SaverTicks = 5460;
    InstallHooks();
  }

  // Runs the pump until tick `tick` has been delivered, one tick a step.
  void RunToTick(std::uint32_t tick) {
    while (TimerTicks() < tick) PumpStep(CurrentHost().Now() + std::chrono::seconds(1));
    // Fails if a step passed over the tick, or if the count was already beyond it and the loop
    // never ran. A failure here leaves only this helper, and the test goes on.
    ASSERT_EQ(TimerTicks(), tick);
  }
};

TEST_F(ScreenSaverTest, TheScreenIsKeptOnTick5462AndTheLogoDrawnAt5500AndEvery100After) {
  PaintScreen();
  const std::vector<std::uint8_t> painted = VisibleCells();

  // The saver does not start at the limit of 5460 nor one tick past it; the count has to reach
  // 5462.
  RunToTick(5461);
  EXPECT_EQ(Saver.IdleTicks, 5461);
  EXPECT_EQ(Settings.SaverActive, 0);
  EXPECT_EQ(Settings.ScreenSaved, 0);
  EXPECT_EQ(CurrentAttribute(), kPaintAttribute);

  RunToTick(5462);
  EXPECT_EQ(Saver.IdleTicks, 5462);
  EXPECT_EQ(Settings.SaverActive, 1);
  EXPECT_EQ(Settings.ScreenSaved, 1);
  EXPECT_EQ(CurrentAttribute(), 0) << "black on black from the first saver tick";

  // The current colours are already black here while the cells are untouched, so starting the
  // saver and clearing the screen are separate steps.
  RunToTick(5499);
  EXPECT_EQ(VisibleCells(), painted) << "the screen stays on view until the first logo";
  EXPECT_EQ(CursorColumn(), 33);

  RunToTick(5500);
  EXPECT_TRUE(LogoShown());
  const int firstTop = SaverLogoTopRow();

  // A mark below the logo shows whether anything is drawn in between.
  Screen().CharAt(1, 24) = 'M';
  RunToTick(5599);
  EXPECT_EQ(Screen().CharAt(1, 24), 'M');
  RunToTick(5600);
  // LogoShown also proves that the mark is gone, because an 'M' left outside the logo is not
  // blank.
  EXPECT_TRUE(LogoShown());
  EXPECT_EQ(SaverLogoTopRow(), firstTop + 1) << "a new drawing";
  Screen().CharAt(1, 24) = 'M';
  RunToTick(5700);
  EXPECT_TRUE(LogoShown());
  EXPECT_EQ(SaverLogoTopRow(), firstTop + 2);
  EXPECT_EQ(Settings.SaverActive, 1);
}

TEST_F(ScreenSaverTest, AKeyWhenTheCountEqualsTheLimitOnlyStartsTheCountAgain) {
  PaintScreen();
  const std::vector<std::uint8_t> painted = VisibleCells();
  // The key comes 20 ms after tick 5460, when the count equals the limit. Ticks 5461 to 5470 then
  // count from 0 to 10; without the restart the saver would have begun at 5462.
  host.KeyAt(TickTime(5460), 'q');
  RunToTick(5470);
  EXPECT_EQ(Saver.IdleTicks, 10);
  EXPECT_EQ(Settings.SaverActive, 0);
  EXPECT_EQ(Settings.ScreenSaved, 0);
  EXPECT_EQ(VisibleCells(), painted);
  EXPECT_EQ(CursorColumn(), 33);
  EXPECT_EQ(CursorRow(), 17);
  EXPECT_EQ(CurrentAttribute(), kPaintAttribute);
  EXPECT_EQ(ReadKeyCode(), 'q');
}

TEST_F(ScreenSaverTest, AKeyBringsBackTheCellsColoursAndCursorAndActsInTheProgram) {
  PaintScreen();
  const std::vector<std::uint8_t> painted = VisibleCells();
  host.KeyAt(TickTime(5650), 'd');
  // Stops 20 ms before the key, so the logo drawn at 5600 is still on view.
  RunToTick(5650);
  ASSERT_TRUE(LogoShown());
  RunToTick(5651);
  EXPECT_EQ(Settings.SaverActive, 0);
  EXPECT_EQ(Settings.ScreenSaved, 0);
  EXPECT_EQ(Saver.IdleTicks, 1) << "0 after the key, 1 after the next tick";
  EXPECT_EQ(VisibleCells(), painted);
  EXPECT_EQ(CursorColumn(), 33);
  EXPECT_EQ(CursorRow(), 17);
  EXPECT_EQ(CurrentAttribute(), kPaintAttribute) << "the colours of the program, not black on black";
  EXPECT_EQ(ReadKeyCode(), 'd') << "the key that ends the saver is not swallowed";
  // Writing through the normal text call shows that the restored cursor and colours are really in
  // use: the five letters land in columns 33 to 37 of row 17.
  WriteText("after");
  EXPECT_EQ(ScreenText(17, 33, 37), "after");
  EXPECT_EQ(AttributeAt(33, 17), kPaintAttribute);
}

// A shift key alone or a key let go (the window reports them) is a key
// event for the watch as any other: it starts the count again, before the
// limit or while the saver shows, and gives the program no key.
TEST_F(ScreenSaverTest, AKeyChangeWithoutACodeCountsAsAKeyAndTypesNothing) {
  PaintScreen();
  const std::vector<std::uint8_t> painted = VisibleCells();
  host.KeyChangeAt(TickTime(5000));
  RunToTick(5010);
  EXPECT_EQ(Saver.IdleTicks, 10) << "the count started again at the key change";
  // Counted from the first key change at 5000, this is idle tick 5650, so the saver is on and its
  // logo was last drawn at count 5600.
  host.KeyChangeAt(TickTime(5000 + 5650));
  RunToTick(5000 + 5650);
  ASSERT_TRUE(LogoShown());
  RunToTick(5000 + 5651);
  EXPECT_EQ(Settings.SaverActive, 0);
  EXPECT_EQ(Saver.IdleTicks, 1);
  EXPECT_EQ(VisibleCells(), painted);
  EXPECT_FALSE(KeyWaiting()) << "nothing for the program to read";
}

TEST_F(ScreenSaverTest, TheDisplayHoldsTheCountAtZero) {
  PaintScreen();
  const std::vector<std::uint8_t> painted = VisibleCells();
  Settings.DisplayActive = 1;
  RunToTick(6000);
  // The count is cleared and then raised within the same tick, so it reads 1 after each tick while
  // the display is active.
  EXPECT_EQ(Saver.IdleTicks, 1);
  EXPECT_EQ(Settings.SaverActive, 0);
  EXPECT_EQ(Settings.ScreenSaved, 0);
  EXPECT_EQ(VisibleCells(), painted);
  Settings.DisplayActive = 0;
  // Starting from 1, these 5460 ticks bring the count to 5461, one short of the start; the next
  // tick makes it 5462.
  RunToTick(6000 + 5460);
  EXPECT_EQ(Settings.SaverActive, 0);
  RunToTick(6000 + 5461);
  EXPECT_EQ(Settings.SaverActive, 1) << "the count goes on from 1 once the display ends";
}

// ShowCapture returns only after the key, so the test cannot look at the screen in between. The
// hook below leaves what it saw in these three variables.
std::vector<std::uint8_t> gCellsAfterKey;
int gModeAfterKey = 0;
bool gLogoBeforeKey = false;

void KeyboardHookThenLook() {
  // This has to be read before KeyboardHook runs, because that call ends the saver and puts the
  // screen back.
  gLogoBeforeKey = Settings.SaverActive && LogoShown();
  KeyboardHook();
  gCellsAfterKey = VisibleCells();
  gModeAfterKey = CurrentMode();
}

TEST_F(ScreenSaverTest, TheSaverStartsOverTheCaptureViewerAndBringsBackAll50Rows) {
  // The process number in the name keeps test runs at the same time from sharing a file.
  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) / ("saver_tall_" + std::to_string(::getpid()) + ".cap");
  // 80 columns by 50 rows at two bytes a cell, the same layout VisibleCells returns, so the two
  // can be compared directly.
  std::vector<std::uint8_t> capture(8000);
  for (std::size_t i = 0; i < capture.size(); i += 2) {
    capture[i] = static_cast<std::uint8_t>('A' + (i / 2) % 26);
    capture[i + 1] = static_cast<std::uint8_t>(1 + (i / 2) % 127);
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(capture.data()),
                                              static_cast<std::streamsize>(capture.size()));
  gCellsAfterKey.clear();
  gLogoBeforeKey = false;
  // Set after SetUp has installed the hooks, so this wrapper is the one called; it passes each key
  // on to KeyboardHook itself.
  SetKeyboardVector(KeyboardHookThenLook);
  Settings.ViewedCaptureFile = path.string();
  // Tick 5520 lies after the first logo at 5500, and this one key has to end both the saver and
  // the viewer.
  host.KeyAt(TickTime(5520), '\r');
  ShowCapture(3);
  std::filesystem::remove(path);

  EXPECT_TRUE(gLogoBeforeKey) << "the saver showed over the capture";
  EXPECT_EQ(gModeAfterKey, 259);
  EXPECT_EQ(gCellsAfterKey, capture) << "all 50 rows come back";
}

TEST_F(ScreenSaverTest, MouseMovementEndsTheSaverOnlyWhileMouseSupportIsOn) {
  struct Case {
    const char* name;
    bool support;
    bool move;  // else a click on the same cell
    bool ends;
  };
  const Case cases[] = {
      {"movement, support on", true, true, true},
      {"click, support on", true, false, false},
      {"movement, support off", false, true, false},
      {"click, support off", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one test body, so each needs a new host and a new SetUp to start again from
    // tick 0 without old events.
    host = ScriptedHost();
    SetUp();
    SetMouseEnabled(c.support);
    // Puts the pointer on 10, 5 long before the saver starts, so that the later click on that cell
    // is no movement.
    host.MouseAt(milliseconds(100), 10, 5);
    PaintScreen();
    const std::vector<std::uint8_t> painted = VisibleCells();
    const int shown = MouseDriver().showCounter;
    if (c.move) {
      host.MouseAt(TickTime(5650), 11, 5);
    } else {
      // Press and release both fall between ticks 5650 and 5651.
      host.MouseAt(TickTime(5650), 10, 5, true);
      host.MouseAt(TickTime(5650, milliseconds(30)), 10, 5);
    }
    RunToTick(5652);
    if (c.ends) {
      EXPECT_EQ(Settings.SaverActive, 0);
      EXPECT_EQ(Saver.IdleTicks, 2) << "1 on the tick that saw the movement, 2 on the next";
      EXPECT_EQ(VisibleCells(), painted);
      EXPECT_EQ(CurrentAttribute(), kPaintAttribute);
      EXPECT_EQ(MouseDriver().showCounter, shown) << "the pointer as it was";
    } else {
      EXPECT_EQ(Settings.SaverActive, 1);
      // With support on, the first tick saw the pointer leave 0, 0.
      EXPECT_EQ(Saver.IdleTicks, c.support ? 5651 : 5652) << "neither ended nor delayed";
      RunToTick(5700);
      EXPECT_TRUE(LogoShown());
    }
  }
}

// Polls of a waiting loop (as a dialog waits for a key) until tick `last`.
// With mouse support on, each pass polls the mouse first, as the dialogs do.
int PollsUntilTick(std::uint32_t last) {
  int polls = 0;
  while (TimerTicks() < last) {
    if (Settings.MouseEnabled) {
      MousePoll(Settings.MouseColumn, Settings.MouseRow, Settings.MouseLeft, Settings.MouseMiddle,
                Settings.MouseRight);
    }
    // Nothing else in the loop moves time on, so the polls themselves must advance the scripted
    // clock or the loop would not end.
    EXPECT_FALSE(KeyWaiting());
    ++polls;
  }
  return polls;
}

TEST_F(ScreenSaverTest, AWaitingLoopWakesNoMoreOftenWhileTheSaverShows) {
  for (const bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse support on" : "mouse support off");
    host = ScriptedHost();
    SetUp();
    // Has to follow the new host above, which would otherwise replace the value.
    host.idleLimit = std::chrono::hours(1);
    SetMouseEnabled(mouse);
    PollsUntilTick(10);
    // Both measured spans are 80 ticks long and hold no multiple of 100, so no logo is drawn in
    // either and the poll counts can be compared exactly. The first ten ticks are left out.
    const int idle = PollsUntilTick(90);
    PollsUntilTick(5510);
    ASSERT_EQ(Settings.SaverActive, 1);
    const int saver = PollsUntilTick(5590);
    EXPECT_EQ(saver, idle) << "the saver's ticks are no work of the waiting loop";
  }
}

TEST_F(ScreenSaverTest, ThirtyMinutesDrawsAt32800And32900AndAKeyAfterAnHourStillRestores) {
  host.idleLimit = std::chrono::hours(3);
  // The limit lies just under 32767, so the start at 32762 comes before the largest signed 16-bit
  // number and the first logo at 32800 after it. A count of that width would go wrong here.
  Settings.SaverTicks = 32760;
  PaintScreen();
  const std::vector<std::uint8_t> painted = VisibleCells();
  RunToTick(32761);
  EXPECT_EQ(Settings.SaverActive, 0);
  RunToTick(32762);
  EXPECT_EQ(Settings.ScreenSaved, 1);
  RunToTick(32799);
  EXPECT_EQ(VisibleCells(), painted);
  RunToTick(32800);
  EXPECT_TRUE(LogoShown());
  const int firstTop = SaverLogoTopRow();
  RunToTick(32900);
  EXPECT_TRUE(LogoShown());
  EXPECT_EQ(SaverLogoTopRow(), firstTop + 1);

  // An hour of saver: 18.2065 ticks a second.
  const std::uint32_t anHourLater = 32762 + 65544;
  host.KeyAt(TickTime(anHourLater), 'k');
  RunToTick(anHourLater);
  EXPECT_EQ(Settings.SaverActive, 1);
  EXPECT_EQ(Saver.IdleTicks, static_cast<std::int32_t>(anHourLater));
  RunToTick(anHourLater + 1);
  EXPECT_EQ(Settings.SaverActive, 0);
  EXPECT_EQ(VisibleCells(), painted);
  EXPECT_EQ(CursorColumn(), 33);
  EXPECT_EQ(CursorRow(), 17);
  EXPECT_EQ(ReadKeyCode(), 'k');
}

}  // namespace
