#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/machine/console.h"
#include "shell/program.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kF10 = 68;

class SaverTimerItemTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    char path[PATH_MAX];
    ASSERT_NE(getcwd(path, sizeof path), nullptr);
    home_ = path;
    StartUp();
  }
  void TearDown() override {
    ShutDownQuietly();
    ASSERT_EQ(chdir(home_.c_str()), 0);
    ScriptedConsoleTest::TearDown();
  }
  // A new host and a fresh start-up for the next case of a table.
  void Fresh() {
    ShutDownQuietly();
    host = ScriptedHost();
    ScriptedConsoleTest::SetUp();
    StartUp();
  }
  std::string home_;
};

TEST_F(SaverTimerItemTest, TheItemStoresTheTimeAndTheMenuReopensOnIt) {
  struct Step {
    int at;  // virtual milliseconds
    std::uint8_t ascii, scan;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int saverTicks;
  };
  // Each dialog pass of "+" takes 200 ms; the menu comes back in well under
  // a second.
  const Case cases[] = {
      {"F10, + and Enter", {{0, 0, kF10}, {1000, '+', 0}, {2000, kEnter, 0}, {3000, kEsc, 0}}, 6552},
      {"D acts as F10", {{0, 'D', 0}, {1000, '-', 0}, {2000, kEnter, 0}, {3000, kEsc, 0}}, 4368},
      {"Esc in the dialog stores the time at entry",
       {{0, 0, kF10}, {1000, '+', 0}, {2000, kEsc, 0}, {3000, kEsc, 0}},
       5460},
      // Enter on the menu that follows opens the dialog again, on 6 minutes:
      // "+" and Esc there store 6 again.
      {"the menu reopens on item 10, the dialog on the stored time",
       {{0, 0, kF10}, {1000, '+', 0}, {2000, kEnter, 0}, {3000, kEnter, 0}, {4000, '+', 0}, {5000, kEsc, 0},
        {6000, kEsc, 0}},
       6552},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    ASSERT_EQ(Settings.SaverTicks, 5460);
    for (const Step& step : c.steps) host.KeyAt(Milliseconds(step.at), step.ascii, step.scan);
    host.KeyAt(Milliseconds(c.steps.back().at + 500), 'y');  // Yes in the exit dialog
    MainLoop();
    EXPECT_EQ(Settings.SaverTicks, c.saverTicks);
    EXPECT_EQ(Settings.MenuChoice, 13);
    EXPECT_TRUE(host.ScriptDone());
  }
}

}  // namespace
