#include "mouse/mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/mouse_driver.h"
#include "platform/machine/pump.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

// Tests that need a clean slate in mid-table assign a new ScriptedHost to host and call SetUp
// again, so SetUp must stay safe to run more than once in a test.
class MouseTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ResetProgramSettings();
    // The driver state and registers outlive a test, so they are cleared before the interface
    // starts on them; otherwise a button or show counter from an earlier case would leak in.
    MouseDriver() = MouseDriverState{};
    MouseRegisterBlock = {};
    StartMouseInterface();
  }

  struct Poll {
    unsigned column = 0, row = 0;
    // The flags start at 9, a value no test expects, so a poll that failed to write one would not
    // pass for a button up (0) or down (1).
    std::uint8_t left = 9, middle = 9, right = 9;
  };
  Poll PollNow() {
    Poll p;
    MousePoll(p.column, p.row, p.left, p.middle, p.right);
    return p;
  }
};

TEST_F(MouseTest, PollTurnsPixelsIntoOneBasedCells) {
  struct Case {
    unsigned x, y, column, row;
  };
  const Case cases[] = {
      {0, 0, 1, 1},     {7, 7, 1, 1},       {8, 8, 2, 2},     {639, 199, 80, 25},
      {320, 100, 41, 13}, {15, 192, 2, 25}, {632, 7, 80, 1},
      {700, 300, 80, 25},  // the driver keeps the pointer inside its space
  };
  // A cell is 8 pixels each way and counting starts at 1: x 639 gives 639 / 8 + 1 = 80, and y 192
  // gives 192 / 8 + 1 = 25. The last case starts outside the 640 by 200 space and must still land
  // on 80,25.
  for (const Case& c : cases) {
    MouseSetPosition(c.x, c.y);
    const Poll p = PollNow();
    EXPECT_EQ(p.column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(p.row, c.row) << c.x << "," << c.y;
  }
}

TEST_F(MouseTest, PollSeesWhereTheTerminalReportedThePointer) {
  host.MouseAt(Milliseconds(0), 40, 12);
  host.MouseAt(Milliseconds(5), 80, 25);
  EXPECT_EQ(PollNow().column, 40u);
  // The second report is due at 5 ms, so the clock has to move before a poll can see it.
  host.Advance(Milliseconds(5));
  const Poll p = PollNow();
  EXPECT_EQ(p.column, 80u);
  EXPECT_EQ(p.row, 25u);
  unsigned x = 0, y = 0;
  MouseReadPixels(x, y);
  // A reported cell becomes the pixel of its top left corner: (80 - 1) * 8 = 632 and (25 - 1) * 8
  // = 192.
  EXPECT_EQ(x, 632u);
  EXPECT_EQ(y, 192u);
}

TEST_F(MouseTest, PollGivesOneFlagPerButtonDown) {
  struct Case {
    bool left, right, middle;
    // bx holds one bit per button: left 1, right 2, middle 4, so left with middle is 5. The inputs
    // run left, right, middle, but the expected flags run left, middle, right.
    std::uint16_t bx;
    std::uint8_t leftFlag, middleFlag, rightFlag;
  };
  const Case cases[] = {
      {false, false, false, 0, 0, 0, 0}, {true, false, false, 1, 1, 0, 0}, {false, true, false, 2, 0, 0, 1},
      {false, false, true, 4, 0, 1, 0},  {true, false, true, 5, 1, 1, 0},  {true, true, true, 7, 1, 1, 1},
  };
  int index = 0;
  for (const Case& c : cases) {
    // The cases share one host. Each press is read by its own poll, so a button let go in the next
    // case leaves no unread click behind.
    host.MouseAt(host.Elapsed(), 10, 10, c.left, c.right, c.middle);
    const Poll p = PollNow();
    EXPECT_EQ(MouseRegisterBlock.bx, c.bx) << "case " << index;
    EXPECT_EQ(p.left, c.leftFlag) << "case " << index;
    EXPECT_EQ(p.middle, c.middleFlag) << "case " << index;
    EXPECT_EQ(p.right, c.rightFlag) << "case " << index;
    ++index;
  }
}

// A press not yet read is reported once, at the cell where it went down, and then the polls show
// the present state. Pressed at 10,5 and let go on the way to 60,20, the first poll reads 10,5
// with left down and the second 60,20 with nothing down. Presses are not queued, so two quick
// clicks give one. A button still down reads at its present cell.
TEST_F(MouseTest, APressLetGoBeforeThePollCountsForOnePoll) {
  // Reports that reach the driver together, between two polls, as a
  // terminal sends a quick click; then what three polls in a row read.
  struct Report {
    int column, row;
    bool left, right;
  };
  struct Case {
    const char* name;
    std::vector<Report> reports;
    std::string polls;  // "column,row:LR" a poll, "-" for a button up
  };
  const Case cases[] = {
      {"left click", {{10, 5, true, false}, {10, 5, false, false}}, "10,5:L- 10,5:-- 10,5:--"},
      {"right click", {{3, 4, false, true}, {3, 4, false, false}}, "3,4:-R 3,4:-- 3,4:--"},
      {"counts where it was pressed", {{10, 5, true, false}, {12, 6, false, false}, {60, 20, false, false}},
       "10,5:L- 60,20:-- 60,20:--"},
      {"a double click counts once", {{7, 7, true, false}, {7, 7, false, false}, {7, 7, true, false}, {7, 7, false, false}},
       "7,7:L- 7,7:-- 7,7:--"},
      {"a held button reads as held", {{10, 5, true, false}}, "10,5:L- 10,5:L- 10,5:L-"},
      {"held, dragged: where it is now", {{10, 5, true, false}, {11, 5, true, false}}, "11,5:L- 11,5:L- 11,5:L-"},
      {"pressed again and held", {{10, 5, true, false}, {10, 5, false, false}, {20, 9, true, false}},
       "20,9:L- 20,9:L- 20,9:L-"},
      {"right let go, left held", {{10, 5, true, true}, {10, 5, true, false}}, "10,5:LR 10,5:L- 10,5:L-"},
      {"a move alone", {{30, 12, false, false}}, "30,12:-- 30,12:-- 30,12:--"},
  };
  for (const Case& c : cases) {
    host = ScriptedHost();
    SetUp();
    // All reports carry the same time, so they are all due before the first poll; spreading them
    // out would let a poll fall between press and release.
    for (const Report& r : c.reports) host.MouseAt(host.Elapsed(), r.column, r.row, r.left, r.right);
    std::string polls;
    for (int i = 0; i < 3; ++i) {
      const Poll p = PollNow();
      if (!polls.empty()) polls += ' ';
      polls += std::to_string(p.column) + "," + std::to_string(p.row) + ":" + (p.left ? "L" : "-") + (p.right ? "R" : "-");
      host.Advance(Milliseconds(10));
    }
    EXPECT_EQ(polls, c.polls) << c.name;
  }
}

TEST_F(MouseTest, OnlyThePollTakesAClickThatNoPollHasRead) {
  // The timer hook reads the position on every tick, and the idle check of
  // every poll looks at the driver before it pumps: neither may take the
  // click from the poll that waits for it.
  host.MouseAt(host.Elapsed(), 10, 5, true);
  host.MouseAt(host.Elapsed(), 40, 20, false);
  // Pumping delivers both reports to the driver without a poll, which leaves the click waiting
  // there.
  Pump();
  unsigned x = 0, y = 0;
  MouseReadPixels(x, y);
  EXPECT_EQ(x, 72u) << "the click is where it was pressed";
  // The second read would show the later position if the first had used up the click.
  MouseReadPixels(x, y);
  const Poll p = PollNow();
  EXPECT_EQ(p.left, 1);
  EXPECT_EQ(p.column, 10u);
  EXPECT_EQ(PollNow().left, 0);
  MouseReadPixels(x, y);
  // (40 - 1) * 8 = 312, the cell of the release.
  EXPECT_EQ(x, 312u) << "after the poll, where the pointer is";
}

TEST_F(MouseTest, AResetForgetsAClickNotReadYet) {
  host.MouseAt(host.Elapsed(), 10, 5, true);
  host.MouseAt(host.Elapsed(), 10, 5, false);
  // Without this the reports would still be waiting in the host when the reset runs, and the reset
  // would have nothing to forget.
  Pump();
  ASSERT_TRUE(MouseReset());
  EXPECT_EQ(PollNow().left, 0);
}

// Function 3 hands over the notches since the last read in BH, a signed
// byte, and no button with them; a peek leaves them, a reset drops them.
TEST_F(MouseTest, TheWheelsNotchesComeInBhOfTheReadOnce) {
  struct Case {
    const char* name;
    std::vector<int> notches;  // reports, one after the other
    bool resetFirst;
    std::uint16_t bh;
  };
  const Case cases[] = {
      {"none", {}, false, 0x00},
      {"one down", {1}, false, 0x01},
      {"one up", {-1}, false, 0xFF},
      {"three down", {1, 1, 1}, false, 0x03},
      {"up and down again", {-1, 1, -1}, false, 0xFF},
      {"held at a byte's end", {100, 100}, false, 0x7F},
      {"held at a byte's end upwards", {-100, -100}, false, 0x80},
      {"dropped by a reset", {1, 1}, true, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n : c.notches) MouseDriverWheel(n);
    if (c.resetFirst) {
      ASSERT_TRUE(MouseReset());
    }
    std::uint16_t bx = 0, cx = 0, dx = 0;
    MouseDriverPeek(bx, cx, dx);
    EXPECT_EQ(bx >> 8, c.bh) << "a peek";
    std::uint16_t ax = 3;
    bx = cx = dx = 0;
    MouseCall(ax, bx, cx, dx);
    EXPECT_EQ(bx >> 8, c.bh);
    EXPECT_EQ(bx & 0xFF, 0) << "the wheel is no button";
    ax = 3;
    MouseCall(ax, bx, cx, dx);
    EXPECT_EQ(bx, 0) << "read once";
  }
}

// The poll keeps what it reads until a step takes it, one notch a step.
TEST_F(MouseTest, WheelStepsAreTakenOneANotch) {
  MouseDriverWheel(2);
  PollNow();
  MouseDriverWheel(-1);
  const Poll p = PollNow();
  EXPECT_EQ(p.left + p.middle + p.right, 0);
  EXPECT_TRUE(WheelStepsKept());
  EXPECT_EQ(TakeWheelStep(), 1);
  EXPECT_EQ(TakeWheelStep(), 0);
  EXPECT_FALSE(WheelStepsKept());
  MouseDriverWheel(-3);
  PollNow();
  ForgetWheelSteps();
  EXPECT_EQ(TakeWheelStep(), 0);
}

// The names are matched from the front and not by a mere "vt": "vte" reports although it begins
// like the DEC models, and "xterm-vt220" reports although it contains one. An empty name counts as
// a plain terminal.
TEST(TerminalMouseTest, OnlyPlainTerminalsAndTheDecModelsReportNoMouse) {
  struct Case {
    const char* term;
    bool reports;
  };
  const Case cases[] = {
      {"", false},           {"dumb", false},         {"linux", false},          {"linux-16color", false},
      {"vt52", false},       {"vt100", false},        {"vt100-am", false},       {"vt102", false},
      {"vt220", false},      {"vt220-8bit", false},   {"vt320-nam", false},      {"vt420pc", false},
      {"vt525", false},      {"vte", true},           {"vte-256color", true},    {"vte-direct", true},
      {"xterm", true},       {"xterm-256color", true}, {"xterm-vt220", true},    {"screen-256color", true},
      {"tmux-256color", true}, {"rxvt-unicode-256color", true}, {"foot", true}, {"konsole", true},
      {"putty", true},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalReportsMouse(c.term), c.reports) << "TERM=" << c.term;
}

TEST_F(MouseTest, ResetAnswersOnlyWhereTheHostCanReportTheMouse) {
  for (bool canReport : {false, true}) {
    host.canReportMouse = canReport;
    // Starting from shown makes the reset's effect visible, as a hidden pointer would already
    // stand at -1.
    MouseDriver().showCounter = 0;
    EXPECT_EQ(MouseReset(), canReport);
    // A reset hides the pointer; without a driver nothing changes.
    EXPECT_EQ(MouseDriver().showCounter, canReport ? -1 : 0);
  }
}

// The pointer shows at 0 and is hidden below it. Hides add up, so two hides need two shows, while
// a show at 0 is not saved up against a later hide.
TEST_F(MouseTest, ShowCounterNeverRisesAboveShown) {
  struct Step {
    void (*operation)();
    int counter;
  };
  const Step steps[] = {
      {MouseShow, 0}, {MouseShow, 0}, {MouseHide, -1}, {MouseHide, -2}, {MouseShow, -1}, {MouseShow, 0},
  };
  ASSERT_EQ(MouseDriver().showCounter, -1);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    steps[i].operation();
    EXPECT_EQ(MouseDriver().showCounter, steps[i].counter) << "step " << i;
  }
}

TEST_F(MouseTest, WithoutADriverTheFunctionsChangeNothing) {
  host.canReportMouse = false;
  MouseSetPosition(100, 100);
  MouseShow();
  EXPECT_EQ(MouseDriver().pixelX, 0);
  EXPECT_EQ(MouseDriver().showCounter, -1);
  // Four different nonzero values, so that a register cleared or overwritten by the call would be
  // noticed.
  std::uint16_t ax = 3, bx = 11, cx = 12, dx = 13;
  MouseCall(ax, bx, cx, dx);
  EXPECT_EQ(ax, 3);
  EXPECT_EQ(bx, 11);
  EXPECT_EQ(cx, 12);
  EXPECT_EQ(dx, 13);
}

TEST_F(MouseTest, ReadPixelsLeavesTheRegistersOfThePollAlone) {
  MouseSetPosition(100, 50);
  PollNow();
  const MouseRegisters before = MouseRegisterBlock;
  MouseSetPosition(300, 150);
  unsigned x = 0, y = 0;
  MouseReadPixels(x, y);
  EXPECT_EQ(x, 300u);
  EXPECT_EQ(y, 150u);
  EXPECT_EQ(MouseRegisterBlock.cx, before.cx);
  EXPECT_EQ(MouseRegisterBlock.dx, before.dx);
  // Proves that the poll had filled the block, so the comparisons above do not merely match two
  // untouched values.
  EXPECT_EQ(before.cx, 100);
}

// The name must start at offset 16 in exact capitals. It is 14 characters long, so code of 30
// bytes just holds it, and 29 bytes must be refused without reading past the end.
TEST_F(MouseTest, SignatureCountsOnlyAtItsPlaceInTheDriverCode) {
  const std::string name = "LOGITECH MOUSE";
  auto codeWith = [](const std::string& text, std::size_t at, std::size_t length = 48) {
    std::string code(length, '\x90');
    code.replace(at, text.size(), text);
    return code;
  };
  struct Case {
    std::string code;
    bool recognised;
  };
  const Case cases[] = {
      {MouseDriverState::DefaultEntryCode(), false},
      {codeWith(name, 16), true},
      {codeWith(name, 16, 30), true},
      {codeWith(name, 0), false},
      {codeWith(name, 15), false},
      {codeWith(name, 17), false},
      {codeWith("Logitech Mouse", 16), false},
      {codeWith("LOGITECH MOUS", 16, 29), false},  // too short to hold the name
      {"", false},
  };
  for (const Case& c : cases) {
    MouseDriver().entryCode = c.code;
    EXPECT_EQ(MouseSignatureCheck(), c.recognised) << c.code;
  }
}

TEST_F(MouseTest, ReportingFollowsMouseSupport) {
  SetMouseEnabled(true);
  EXPECT_EQ(Settings.MouseEnabled, 1);
  EXPECT_TRUE(host.mouseReporting);
  SetMouseEnabled(false);
  EXPECT_EQ(Settings.MouseEnabled, 0);
  EXPECT_FALSE(host.mouseReporting);
}

TEST_F(MouseTest, PollsThatFindNothingNewLetTheClockRun) {
  // A dialog that loops on a held button must not spin: every poll that sees
  // the same as the one before sleeps until something may have happened.
  host.MouseAt(Milliseconds(0), 5, 5, true);
  host.MouseAt(Milliseconds(30), 5, 5, false);
  ASSERT_EQ(PollNow().left, 1);
  // Only the polls can move the clock to the release at 30 ms. The limit turns polls that never
  // sleep into a failure instead of an endless loop.
  int polls = 0;
  while (PollNow().left == 1) ASSERT_LT(++polls, 1000) << "the polls do not let the clock run";
  EXPECT_EQ(host.Elapsed(), Milliseconds(30));
}

TEST_F(MouseTest, APollAfterOtherWorkReadsAtOnce) {
  // A button held on a stepping zone: the dialog pauses between two polls,
  // and the poll after the pause must read at once, or the steps fall behind
  // the pace of the pause.
  host.MouseAt(Milliseconds(0), 5, 5, true);
  ASSERT_EQ(PollNow().left, 1);
  for (int step = 1; step <= 5; ++step) {
    DelayMs(200);
    ASSERT_EQ(PollNow().left, 1);
    // The time must match exactly: a poll that slept even 1 ms would put the fifth step at 1005 ms
    // instead of 1000.
    EXPECT_EQ(host.Elapsed(), Milliseconds(200 * step)) << "step " << step;
  }
  // Polling on with nothing done in between lets the clock run again.
  const Milliseconds before = host.Elapsed();
  PollNow();
  EXPECT_GT(host.Elapsed(), before);
}

}  // namespace

namespace {

// A shown pointer follows a move within a frame, though nothing else on the
// screen changes; a hidden one costs no frame.
TEST_F(MouseTest, AShownPointerThatMovedIsDrawnWithinAFrame) {
  using std::chrono::milliseconds;
  MouseShow();
  // Lets the frame that first shows the pointer go out before the frames are counted.
  DelayMs(100);
  const int frames = host.framesPresented;
  host.MouseAt(host.Elapsed() + milliseconds(40), 30, 9);
  const milliseconds moved = host.Elapsed() + milliseconds(40);
  DelayMs(500);
  EXPECT_EQ(host.pointerColumn, 30);
  EXPECT_EQ(host.pointerRow, 9);
  EXPECT_LE(host.pointerShownAt - moved, kFramePeriod);
  // Exactly one more frame: the move costs one, and the rest of the 500 ms adds none.
  EXPECT_EQ(host.framesPresented, frames + 1);

  MouseHide();
  // Hiding may need a frame of its own, so the count is taken after it has had time to appear.
  DelayMs(100);
  const int hiddenFrames = host.framesPresented;
  host.MouseAt(host.Elapsed() + milliseconds(40), 50, 20);
  DelayMs(500);
  EXPECT_EQ(host.framesPresented, hiddenFrames);
}

}  // namespace
