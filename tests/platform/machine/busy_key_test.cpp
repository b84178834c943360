// The display's key test before every item: on a clock that moves only by
// the work the test says each item costs, a key that arrives is seen within
// a millisecond, whatever the items cost and however their cost changes,
// while the clock is read far less often than once an item.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/machine/console.h"
#include "platform/machine/host.h"
#include "platform/machine/pump.h"
#include "platform/machine/work_clock_host.h"
#include "support/scripted_console.h"

namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

class BusyKeyTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    InstallHost(&work);
    StartConsole();
  }
  void TearDown() override {
    InstallHost(&host);
    ScriptedConsoleTest::TearDown();
  }

  // Runs items of cost(i) until the key test sees a key, at most `limit`
  // items; returns how long after its arrival it was seen, or a negative
  // time when it never was.
  template <typename Cost>
  nanoseconds SeenAfter(TimePoint arrival, Cost cost, long limit = 60'000'000) {
    work.keyAt = arrival;
    for (long item = 0; item < limit; ++item) {
      if (KeyWaitingWithoutPause()) {
        EXPECT_EQ(ReadKeyCode(), 'k');
        return work.now - arrival;
      }
      work.Work(cost(item));
    }
    return nanoseconds(-1);
  }

  WorkClockHost work;
};

struct CostCase {
  const char* name;
  nanoseconds first, then;  // the cost of an item before and after the change
};
// The change comes 30 ms in, the key 10 us after it.
const CostCase kCostCases[] = {
    {"5 ns items (plain characters)", nanoseconds(5), nanoseconds(5)},
    {"100 ns items", nanoseconds(100), nanoseconds(100)},
    {"2 us items (full-screen clears)", microseconds(2), microseconds(2)},
    {"300 us items", microseconds(300), microseconds(300)},
    {"3 ns items, then 2 us ones", nanoseconds(3), microseconds(2)},
    {"3 ns items, then 50 us ones", nanoseconds(3), microseconds(50)},
};

TEST_F(BusyKeyTest, AKeyTheHostToldOfIsSeenAtTheNextTestWhateverTheItemsCost) {
  work.tells = true;
  for (const CostCase& c : kCostCases) {
    const TimePoint change = work.now + std::chrono::milliseconds(30);
    const nanoseconds late = SeenAfter(change + microseconds(10), [this, change, &c](long) {
      return work.now < change ? c.first : c.then;
    });
    EXPECT_GE(late.count(), 0) << c.name << ": the key was never seen";
    EXPECT_LE(late, std::max(c.first, c.then)) << c.name << ": not seen at the next test";
  }
}

TEST_F(BusyKeyTest, UntoldAKeyIsSeenWithinAMillisecondAtASteadyCost) {
  for (const CostCase& c : kCostCases) {
    if (c.first != c.then) continue;
    // A long run first, so that the count between looks has grown as far
    // as these items let it.
    const nanoseconds late =
        SeenAfter(work.now + std::chrono::milliseconds(50) + microseconds(37), [&c](long) { return c.first; });
    EXPECT_GE(late.count(), 0) << c.name << ": the key was never seen";
    EXPECT_LE(late, std::chrono::milliseconds(1)) << c.name;
  }
}

TEST_F(BusyKeyTest, CheapItemsReadTheClockFarLessOftenThanOnceAnItem) {
  const long items = 10'000'000;
  for (long done = 0; done < items; ++done) {
    ASSERT_FALSE(KeyWaitingWithoutPause());
    work.Work(nanoseconds(5));
  }
  // 50 ms of work: a look every few microseconds is some ten thousand; one
  // an item would be ten million.
  EXPECT_LT(work.clockReads, items / 200) << "reads of the clock for " << items << " items";
  EXPECT_GE(work.inputReads, 45) << "input was not read about every millisecond";
}

TEST_F(BusyKeyTest, AKeyAlreadyInTheBufferIsSeenAtTheNextTest) {
  // Many cheap items first, so that the next look at the clock is far off.
  for (int i = 0; i < 1'000'000; ++i) {
    ASSERT_FALSE(KeyWaitingWithoutPause());
    work.Work(nanoseconds(2));
  }
  PushKey('a', 30);
  EXPECT_TRUE(KeyWaitingWithoutPause());
  EXPECT_EQ(ReadKeyCode(), 'a');
  EXPECT_FALSE(KeyWaitingWithoutPause());
  PushKey(0, 72);
  ASSERT_TRUE(KeyWaitingWithoutPause());
  EXPECT_EQ(ReadKeyCode(), 0);
  EXPECT_TRUE(KeyWaitingWithoutPause()) << "the scan code of an extended key waits";
  EXPECT_EQ(ReadKeyCode(), 72);
}

TEST_F(BusyKeyTest, TicksReachTheTimerHookOnTimeDuringBusyWork) {
  static std::vector<TimePoint> ticks;
  static WorkClockHost* clock;
  ticks.clear();
  clock = &work;
  SetTimerVector([] { ticks.push_back(clock->now); });
  // A second of items that turn a thousand times dearer a millisecond
  // before the fourth tick, right after a look at the clock, so that a
  // whole count of them runs before the next: every tick reaches the hook,
  // none more than a few milliseconds late, the fourth neither.
  const TimePoint start = work.now;
  const TimePoint change = start + std::chrono::duration_cast<Clock::duration>(4 * kTickPeriod) - microseconds(1000);
  bool dear = false;
  while (work.now - start < std::chrono::seconds(1)) {
    const long reads = work.clockReads;
    ASSERT_FALSE(KeyWaitingWithoutPause());
    if (!dear && work.now >= change && work.clockReads != reads) dear = true;
    work.Work(dear ? nanoseconds(microseconds(20)) : nanoseconds(20));
  }
  ASSERT_EQ(ticks.size(), 18u);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const TimePoint due = start + std::chrono::duration_cast<Clock::duration>(kTickPeriod * (i + 1));
    EXPECT_LE(ticks[i] - due, std::chrono::milliseconds(25)) << "tick " << i + 1;
  }
}

}  // namespace
