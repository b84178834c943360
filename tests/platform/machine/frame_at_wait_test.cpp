// When a wait presents what was drawn before it: a wait for input or a
// pause of the program's own shows the changed screen as it begins, at the
// same moment of the clock, however recently the last frame was presented;
// the waits between the items of a display at a delay keep to the frame
// clock, as output written without waits does.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "support/scripted_console.h"

namespace {

using std::chrono::milliseconds;

class FrameAtWaitTest : public ScriptedConsoleTest {};

struct Case {
  const char* name;
  // The wait, which may script input on the host.
  std::function<void(ScriptedHost&)> wait;
  // How long after the drawing its frame is presented.
  milliseconds frameAfter;
};

TEST_F(FrameAtWaitTest, AWaitPresentsAtOnceAndPacingKeepsToTheFrameClock) {
  const Case cases[] = {
      {"a key test that finds nothing, twice",
       [](ScriptedHost&) {
         ASSERT_FALSE(KeyWaiting());
         ASSERT_FALSE(KeyWaiting());
       },
       milliseconds(0)},
      {"a wait for a key",
       [](ScriptedHost& script) {
         script.KeyAt(script.Elapsed() + milliseconds(40), 'k');
         ASSERT_EQ(ReadKeyCode(), 'k');
       },
       milliseconds(0)},
      {"a poll's pause", [](ScriptedHost&) { PollPause(); }, milliseconds(0)},
      {"a pause of the program", [](ScriptedHost&) { DelayMs(100); }, milliseconds(0)},
      {"a pause that a key may end",
       [](ScriptedHost&) { ASSERT_TRUE(DelayMsUnlessKey(100, 27)); },
       milliseconds(0)},
      {"short pauses of the program",
       [](ScriptedHost&) {
         for (int i = 0; i < 20; ++i) DelayMs(1);
       },
       milliseconds(0)},
      {"a display's pacing at 1 ms",
       [](ScriptedHost&) {
         for (int i = 0; i < 20; ++i) PacingDelayMs(1);
       },
       kFramePeriod},
      {"a display's pacing at 5 ms",
       [](ScriptedHost&) {
         for (int i = 0; i < 4; ++i) PacingDelayMs(5);
       },
       milliseconds(20)},
  };
  for (const Case& c : cases) {
    // A frame has just been presented: the frame clock holds the next one
    // back for a whole period.
    DelayMs(200);
    PresentNow();
    const int frames = host.framesPresented;
    GotoCell(1, 1);
    WriteText("drawn");
    const milliseconds drawn = host.Elapsed();
    c.wait(host);
    EXPECT_EQ(host.framesPresented, frames + 1) << c.name;
    EXPECT_EQ(host.lastFrameAt - drawn, c.frameAfter) << c.name;
  }
}

}  // namespace
