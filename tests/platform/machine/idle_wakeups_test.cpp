// How often a waiting program wakes: an idle key test sleeps from tick to
// tick, delivering every one to the timer hook and waking for nothing else;
// input ends the sleep at its moment; and a loop of short pauses that draw
// (the animated menu) wakes once a step, its ticks served by the same
// wake-ups and each step's mark shown as its pause begins.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "platform/machine/work_clock_host.h"
#include "support/scripted_console.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

int gTicks = 0;
void CountTick() { ++gTicks; }

class IdleWakeupsTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    InstallHost(&work);
    StartConsole();
    gTicks = 0;
    SetTimerVector(CountTick);
  }
  void TearDown() override {
    InstallHost(&host);
    ScriptedConsoleTest::TearDown();
  }
  WorkClockHost work;
};

TEST_F(IdleWakeupsTest, AnIdleKeyTestWakesOnceATickAndDeliversEveryTick) {
  const TimePoint start = work.now;
  const long waitsBefore = work.waits;
  // 182 ticks of 54.9 ms: ten seconds.
  while (gTicks < 182) {
    ASSERT_FALSE(KeyWaiting());
    ASSERT_LT(work.now - start, seconds(11));
  }
  EXPECT_EQ(std::chrono::duration_cast<milliseconds>(work.now - start), milliseconds(9996));
  EXPECT_LE(work.waits - waitsBefore, 183) << "wake-ups in 182 ticks";
}

TEST_F(IdleWakeupsTest, InputEndsTheSleepAtItsMoment) {
  const TimePoint start = work.now;
  const TimePoint arrival = start + milliseconds(3303);
  work.keyAt = arrival;
  while (!KeyWaiting()) ASSERT_LT(work.now - start, seconds(10));
  EXPECT_EQ(work.now, arrival);
  EXPECT_EQ(ReadKeyCode(), 'k');
}

TEST_F(IdleWakeupsTest, ShortPausesThatDrawWakeOnceAStepAndShowEachStep) {
  const TimePoint start = work.now;
  const long waitsBefore = work.waits;
  const long framesBefore = work.frames;
  // A second of the menu's steps: a mark drawn, then 10 ms.
  for (int step = 0; step < 100; ++step) {
    GotoCell(30 + step % 5, 7);
    SetForeground(step % 16);
    WriteChar(175);
    DelayMs(10);
  }
  EXPECT_EQ(work.now - start, seconds(1));
  EXPECT_EQ(work.waits - waitsBefore, 100) << "wake-ups for 100 steps";
  EXPECT_EQ(gTicks, 18);
  // A frame a step, written before its sleep: no wake-up of its own.
  EXPECT_EQ(work.frames - framesBefore, 100);
}

}  // namespace
