#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

using std::chrono::milliseconds;

class HeldButtonPollTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ResetProgramSettings();
    StartMouseInterface();
    SetMouseEnabled(true);
  }
  std::uint8_t Poll() {
    unsigned column = 0, row = 0;
    std::uint8_t left = 0, middle = 0, right = 0;
    MousePoll(column, row, left, middle, right);
    return left;
  }
};

// A dialog that acts on a held button, waits its pause and polls again
// reads the button the moment the pause is over, so that the button repeats
// at the pace of the pause; only a poll straight after a poll that saw the
// same waits for the clock.
TEST_F(HeldButtonPollTest, APollAfterAPauseReadsAtOnce) {
  struct Case {
    const char* name;
    unsigned pauseMs;
  };
  const Case cases[] = {{"a pause of 150 ms", 150}, {"a pause of 20 ms", 20}, {"a pause of 200 ms", 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = ScriptedHost();
    SetUp();
    host.MouseAt(milliseconds(0), 5, 5, true);
    ASSERT_EQ(Poll(), 1);
    const Milliseconds start = host.Elapsed();
    for (int pass = 1; pass <= 10; ++pass) {
      DelayMs(c.pauseMs);
      ASSERT_EQ(Poll(), 1);
      EXPECT_EQ(host.Elapsed() - start, milliseconds(pass * c.pauseMs)) << "pass " << pass;
    }
    // With nothing done in between, the next poll waits as before.
    const Milliseconds before = host.Elapsed();
    Poll();
    EXPECT_GT(host.Elapsed(), before);
  }
}

// A loop that waits for the button to move on must not spin, whatever it
// does between two polls short of a pause: drawing takes no time, and
// another wait's sleep touches nothing on the console.
TEST_F(HeldButtonPollTest, APollAfterDrawingOrAnotherWaitStillSleeps) {
  host.MouseAt(milliseconds(0), 5, 5, true);
  ASSERT_EQ(Poll(), 1);
  for (int turn = 0; turn < 20; ++turn) {
    GotoCell(1, 1);
    SetForeground(turn % 16);
    WriteText("*");
    const Milliseconds before = host.Elapsed();
    Poll();
    ASSERT_GT(host.Elapsed(), before) << "turn " << turn << ": the poll after a drawing did not sleep";
  }
  for (int turn = 0; turn < 20; ++turn) {
    KeyWaiting();
    const Milliseconds before = host.Elapsed();
    Poll();
    ASSERT_GT(host.Elapsed(), before) << "turn " << turn << ": the poll after a key test did not sleep";
  }
}

}  // namespace
