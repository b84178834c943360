// The pacing schedule of DelayMs on the virtual clock: the time a program
// spends between its waits comes out of the next waits, also when it falls
// behind by more than one period, so that a pace of n ms takes n ms a wait
// on average; only a long gap starts the schedule anew.
#include <gtest/gtest.h>

#include "platform/machine/console.h"
#include "support/scripted_console.h"

namespace {

class PacingScheduleTest : public ScriptedConsoleTest {};

TEST_F(PacingScheduleTest, WorkLongerThanAPeriodIsMadeUpByTheWaitsAfterIt) {
  struct Case {
    const char* name;
    unsigned delay;
    int every;    // every so many waits, the first of them,
    int workMs;   // this much work before the wait
    int waits;
    int expectedMs;
  };
  const Case cases[] = {
      // 100 stretches of 2 ms of work in 1000 waits of 1 ms: 1000 ms.
      {"delay 1, 2 ms of work every tenth wait", 1, 10, 2, 1000, 1000},
      {"delay 1, 5 ms of work every twentieth wait", 1, 20, 5, 1000, 1000},
      {"delay 5, 12 ms of work every tenth wait", 5, 10, 12, 200, 1000},
      {"delay 10, 15 ms of work every fifth wait", 10, 5, 15, 100, 1000},
      {"delay 2, 19 ms of work every fortieth wait", 2, 40, 19, 400, 800},
  };
  for (const Case& c : cases) {
    // A schedule of its own for each case, begun by one wait.
    host.Advance(Milliseconds(500));
    DelayMs(c.delay);
    const Milliseconds start = host.Elapsed();
    for (int i = 1; i <= c.waits; ++i) {
      if (i % c.every == 1) host.Advance(Milliseconds(c.workMs));
      DelayMs(c.delay);
    }
    EXPECT_EQ((host.Elapsed() - start).count(), c.expectedMs) << c.name;
  }
}

TEST_F(PacingScheduleTest, ALongGapStartsTheScheduleAnew) {
  DelayMs(5);
  host.Advance(Milliseconds(100));  // the program did something else
  const Milliseconds before = host.Elapsed();
  DelayMs(5);
  EXPECT_EQ(host.Elapsed() - before, Milliseconds(5));
}

}  // namespace
