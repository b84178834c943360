#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "shell/program.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

constexpr std::uint8_t kF3 = 61, kF7 = 65;
constexpr std::uint8_t kUp = 72, kDown = 80;
constexpr std::uint8_t kEnter = 13, kEsc = 27;

std::string WorkingDirectory() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) ? path : "";
}

// The first timer ticks that saw the display begun (its first character at
// the top left) and done ("END" at the start of row 6).
struct DisplaySampler {
  static inline ScriptedHost* host = nullptr;
  static inline InterruptHandler chained = nullptr;
  static inline std::optional<Milliseconds> begunAt, doneAt;
  static void Tick() {
    if (!begunAt && ScreenText(1, 1, 1) == "x") begunAt = host->Elapsed();
    if (!doneAt && ScreenText(6, 1, 3) == "END") doneAt = host->Elapsed();
    if (chained) chained();
  }
  static void Install(ScriptedHost& h) {
    host = &h;
    begunAt.reset();
    doneAt.reset();
    chained = GetTimerVector();
    SetTimerVector(&Tick);
  }
};

class ChangeDelayFlowTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    home_ = WorkingDirectory();
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "ansiscope-delay-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    StartUp();
  }
  void TearDown() override {
    ShutDownQuietly();
    ASSERT_EQ(chdir(home_.c_str()), 0);
    std::filesystem::remove_all(dir_);
    ScriptedConsoleTest::TearDown();
  }

  // A new host and a started program for the next case of a table.
  void Fresh() {
    TearDown();
    host = ScriptedHost();
    SetUp();
  }

  void ExtendedKeys(int at, const std::vector<std::uint8_t>& scans) {
    for (std::uint8_t scan : scans) host.ExtendedKeyAt(Milliseconds(at), scan);
  }

  std::string home_, dir_;
};

TEST_F(ChangeDelayFlowTest, TheMeterStoresItsValueZeroExtendedIntoTheDelay) {
  struct Case {
    const char* name;
    std::uint16_t before;
    std::vector<std::uint8_t> scans;  // after F7
    std::uint8_t last;                // the key that ends the meter
    std::uint16_t after;
  };
  const Case cases[] = {
      {"Up three times and Enter", 0, {kUp, kUp, kUp}, kEnter, 3},
      {"Down from the top", 20, {kDown}, kEnter, 19},
      {"the high byte goes, Enter", 0x0A05, {}, kEnter, 5},
      {"the high byte goes, Esc", 0x0A05, {kUp, kUp}, kEsc, 5},
      {"Esc keeps the value", 12, {kDown}, kEsc, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Settings.CharDelay = c.before;
    ExtendedKeys(0, {kF7});
    ExtendedKeys(0, c.scans);
    host.KeyAt(Milliseconds(0), c.last);
    host.KeyAt(Milliseconds(3000), kEsc);  // leaves the menu
    host.KeyAt(Milliseconds(3500), 'y');   // and the program, in the exit dialog
    MainLoop();
    EXPECT_EQ(Settings.CharDelay, c.after);
    EXPECT_EQ(Settings.MenuSelection, 13);
    EXPECT_TRUE(host.ScriptDone());
  }
}

TEST_F(ChangeDelayFlowTest, TheMenuOpensAgainOnChangeDelay) {
  ExtendedKeys(0, {kF7});
  host.KeyAt(Milliseconds(0), kEnter);
  host.KeyAt(Milliseconds(3000), kEnter);  // the highlighted item: the meter again
  host.KeyAt(Milliseconds(3000), 'H');
  host.KeyAt(Milliseconds(3000), kEnter);
  host.KeyAt(Milliseconds(6000), kEsc);
  host.KeyAt(Milliseconds(6500), 'y');
  MainLoop();
  EXPECT_EQ(Settings.CharDelay, 1);
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(ChangeDelayFlowTest, TheNextDisplayIsPacedByTheNewDelay) {
  // 399 characters, then "END" on row 6: at a delay of d the display waits
  // d ms before every second printed character, 201 d ms in all. The ticks
  // that see it begin and end come 55 ms apart, so the time between them is
  // known to a tick.
  const auto drawingTime = [this](const std::vector<std::uint8_t>& meterScans) {
    Fresh();
    std::ofstream(dir_ + "/pace.ans", std::ios::binary) << std::string(399, 'x') << "\r\nEND\x1a";
    if (!meterScans.empty()) {
      ExtendedKeys(0, {kF7});
      ExtendedKeys(0, meterScans);
      host.KeyAt(Milliseconds(0), kEnter);
    }
    ExtendedKeys(1000, {kF3});
    host.KeyAt(Milliseconds(1000), kEnter);  // the list's first entry
    host.KeyAt(Milliseconds(5000), ' ');     // the picture is held until a key
    host.KeyAt(Milliseconds(5500), kEsc);    // leaves the list
    host.KeyAt(Milliseconds(6000), kEsc);    // leaves the menu
    host.KeyAt(Milliseconds(6500), 'y');     // and the program
    DisplaySampler::Install(host);
    MainLoop();
    EXPECT_TRUE(host.ScriptDone());
    EXPECT_TRUE(DisplaySampler::begunAt && DisplaySampler::doneAt) << "the picture was not shown whole";
    return DisplaySampler::doneAt.value_or(Milliseconds(0)) - DisplaySampler::begunAt.value_or(Milliseconds(0));
  };
  EXPECT_EQ(drawingTime({}), Milliseconds(0)) << "at a delay of 0 the picture shows at once";
  EXPECT_EQ(Settings.CharDelay, 0);
  const Milliseconds atThree = drawingTime({kUp, kUp, kUp});
  EXPECT_EQ(Settings.CharDelay, 3);
  EXPECT_GE(atThree, Milliseconds(603 - 55));
  EXPECT_LE(atThree, Milliseconds(603 + 55));
}

}  // namespace
