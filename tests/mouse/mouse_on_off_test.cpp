#include "mouse/mouse_on_off.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mouse/mouse.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/pump.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

constexpr std::uint8_t kEsc = 27;
const std::string kMicrosoft = "Microsoft of Compatable Installed";
const std::string kLogitech = "Logitech or Compatable Installed";
const std::string kNoMouse = "No Mouse Detected.";
const std::string kUninstalled = "Mouse Un-Installed.";

std::vector<int> gShowCounters;
void RecordShowCounter() { gShowCounters.push_back(MouseDriver().showCounter); }

// Each new cell that the pointer shows on, as the timer sees it while shown.
std::vector<std::pair<int, int>>* gPointerSeen = nullptr;
void RecordPointer() {
  if (!gPointerSeen || MouseDriver().showCounter != 0) return;
  const std::pair<int, int> cell{MouseDriverColumn(), MouseDriverRow()};
  if (gPointerSeen->empty() || gPointerSeen->back() != cell) gPointerSeen->push_back(cell);
}

class MouseOnOffTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ResetProgramSettings();
    MouseDriver() = MouseDriverState{};
    MouseRegisterBlock = {};
    StartMouseInterface();
    // The status line as the picture alone leaves it.
    ClearScreen();
    DrawScreen(7);
    pictureStatusRow_ = ScreenRowText(13);
    ClearScreen();
  }

  // A new host, screen and state for the next case of a table.
  void Fresh() {
    host = ScriptedHost();
    SetUp();
  }

  // Press and release `button` at `at`: the dialog waits 100 ms before it
  // first polls, so a click must come after that.
  void ClickAt(int at, int column, int row, bool left = true, bool right = false, bool middle = false) {
    host.MouseAt(Milliseconds(at), column, row, left, right, middle);
    host.MouseAt(Milliseconds(at + 50), column, row, false);
  }

  std::string Status(const std::string& message) { return ScreenText(13, 31, 30 + static_cast<int>(message.size())); }
  bool StatusUntouched() { return ScreenRowText(13) == pictureStatusRow_; }

  std::string pictureStatusRow_;
};

// The dialog ends at the moment its last pause is over, give or take a poll.
void ExpectEndsAt(Milliseconds elapsed, int at) {
  EXPECT_GE(elapsed, Milliseconds(at));
  EXPECT_LE(elapsed, Milliseconds(at + 2));
}

// Expects `message` at the status line in black on cyan.
void ExpectStatus(const std::string& message) {
  EXPECT_EQ(ScreenText(13, 31, 30 + static_cast<int>(message.size())), message) << ScreenDump();
  for (int column = 31; column < 31 + static_cast<int>(message.size()); ++column) {
    EXPECT_EQ(AttributeAt(column, 13), 0x30) << "column " << column;
  }
}

TEST_F(MouseOnOffTest, KeysChooseOnOffOrLeave) {
  struct Case {
    const char* name;
    bool canReport;
    bool supportBefore;
    std::string keys;
    std::string message;  // empty: the status line is left alone
    bool supportAfter;
    int endsAt;  // virtual milliseconds
  };
  const Case cases[] = {
      {"1 without a mouse", false, false, "1", kNoMouse, false, 500},
      {"1 with a mouse", true, false, "1", kMicrosoft, true, 500},
      {"1 with support on already", true, true, "1", kMicrosoft, true, 500},
      {"2 with support on", true, true, "2", kUninstalled, false, 500},
      {"2 with support off", true, false, "2", kUninstalled, false, 500},
      {"2 without a mouse", false, false, "2", kUninstalled, false, 500},
      {"Esc with support on", true, true, "\x1b", "", true, 100},
      {"Esc with support off", true, false, "\x1b", "", false, 100},
      {"other keys, then Esc", true, false, "oOx\r3 \x1b", "", false, 100},
      {"other keys, then 1", true, false, "oO0\r1", kMicrosoft, true, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    host.canReportMouse = c.canReport;
    SetMouseEnabled(c.supportBefore);
    host.Type(c.keys);
    const Milliseconds start = host.Elapsed();
    MouseOnOff();
    ExpectEndsAt(host.Elapsed() - start, c.endsAt);
    if (c.message.empty()) {
      EXPECT_TRUE(StatusUntouched()) << ScreenDump();
    } else {
      ExpectStatus(c.message);
    }
    EXPECT_EQ(Settings.MouseEnabled, c.supportAfter ? 1 : 0);
    EXPECT_EQ(host.mouseReporting, c.supportAfter);
  }
}

TEST_F(MouseOnOffTest, ADriverWithTheSignatureIsAnnounced) {
  MouseDriver().entryCode.replace(16, 14, "LOGITECH MOUSE");
  host.Type("1");
  MouseOnOff();
  ExpectStatus(kLogitech);
  EXPECT_EQ(Settings.MouseEnabled, 1);
}

TEST_F(MouseOnOffTest, ClicksWithSupportOnHitTheThreeBoxes) {
  struct Case {
    int column, row;
    std::string message;
    bool supportAfter;
    int endsAt;
  };
  const Case cases[] = {
      {40, 10, kUninstalled, false, 600},  // Off
      {37, 9, kUninstalled, false, 600},   {47, 11, kUninstalled, false, 600},
      {21, 9, kMicrosoft, true, 600},      // On
      {31, 11, kMicrosoft, true, 600},
      {53, 10, "", true, 200},  // Esc
      {63, 11, "", true, 200},
      // Between and around the boxes nothing happens until the Esc key.
      {34, 10, "", true, 1000},            {36, 10, "", true, 1000},   {48, 10, "", true, 1000},
      {52, 10, "", true, 1000},            {64, 10, "", true, 1000},   {20, 10, "", true, 1000},
      {40, 8, "", true, 1000},             {40, 12, "", true, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.column << "," << c.row);
    Fresh();
    SetMouseEnabled(true);
    ClickAt(200, c.column, c.row);
    host.KeyAt(Milliseconds(1000), kEsc);
    MouseOnOff();
    ExpectEndsAt(host.Elapsed(), c.endsAt);
    if (c.message.empty()) {
      EXPECT_TRUE(StatusUntouched()) << ScreenDump();
    } else {
      ExpectStatus(c.message);
    }
    EXPECT_EQ(Settings.MouseEnabled, c.supportAfter ? 1 : 0);
  }
}

TEST_F(MouseOnOffTest, AClickWhosePressAndReleaseComeTogetherCounts) {
  // A terminal sends a quick click's press and release at once, so both
  // reach the driver between two polls.
  struct Case {
    int column, row;
    std::string message;
    bool supportAfter;
    int endsAt;
  };
  const Case cases[] = {
      {40, 10, kUninstalled, false, 600},  // Off
      {25, 10, kMicrosoft, true, 600},     // On
      {58, 10, "", true, 200},             // Esc
      {34, 10, "", true, 1000},            // between the boxes: nothing until the Esc key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.column << "," << c.row);
    Fresh();
    SetMouseEnabled(true);
    host.MouseAt(Milliseconds(200), c.column, c.row, true);
    host.MouseAt(Milliseconds(200), c.column, c.row, false);
    host.KeyAt(Milliseconds(1000), kEsc);
    MouseOnOff();
    ExpectEndsAt(host.Elapsed(), c.endsAt);
    if (c.message.empty()) {
      EXPECT_TRUE(StatusUntouched()) << ScreenDump();
    } else {
      ExpectStatus(c.message);
    }
    EXPECT_EQ(Settings.MouseEnabled, c.supportAfter ? 1 : 0);
  }
}

TEST_F(MouseOnOffTest, ThePointerFollowsAMouseMovedWithNoButtonDown) {
  SetMouseEnabled(true);
  host.MouseAt(Milliseconds(200), 25, 10);  // over On
  host.MouseAt(Milliseconds(300), 40, 10);  // over Off
  host.MouseAt(Milliseconds(400), 41, 11);
  std::vector<std::pair<int, int>> seen;
  host.KeyAt(Milliseconds(1000), kEsc);
  gPointerSeen = &seen;
  SetTimerVector(RecordPointer);
  MouseOnOff();
  gPointerSeen = nullptr;
  ExpectEndsAt(host.Elapsed(), 1000);
  EXPECT_TRUE(StatusUntouched()) << "a move is no click\n" << ScreenDump();
  EXPECT_EQ(Settings.MouseEnabled, 1);
  // Each place shows for a tick or more before the mouse moves on.
  const std::vector<std::pair<int, int>> expected = {{1, 1}, {25, 10}, {40, 10}, {41, 11}};
  EXPECT_EQ(seen, expected);
}

TEST_F(MouseOnOffTest, AnyButtonCounts) {
  for (int button = 0; button < 3; ++button) {
    Fresh();
    SetMouseEnabled(true);
    ClickAt(200, 40, 10, button == 0, button == 1, button == 2);
    host.KeyAt(Milliseconds(1000), kEsc);
    MouseOnOff();
    EXPECT_EQ(Settings.MouseEnabled, 0) << "button " << button;
  }
}

TEST_F(MouseOnOffTest, WithSupportOffClicksAreNotSeen) {
  ClickAt(200, 25, 10);  // On
  ClickAt(400, 40, 10);  // Off
  host.KeyAt(Milliseconds(1000), kEsc);
  MouseOnOff();
  ExpectEndsAt(host.Elapsed(), 1000);
  EXPECT_TRUE(StatusUntouched()) << ScreenDump();
  EXPECT_EQ(Settings.MouseEnabled, 0);
  EXPECT_EQ(MouseRegisterBlock.ax, 0) << "the mouse was polled";
}

TEST_F(MouseOnOffTest, ButtonFlagsLeftFromEarlierPollsAreIgnoredWithSupportOff) {
  // A click on Off leaves its flags behind; the next opening must still wait
  // for a key.
  Settings.MouseLeft = 1;
  Settings.MouseColumn = 40;
  Settings.MouseRow = 10;
  host.KeyAt(Milliseconds(500), '1');
  MouseOnOff();
  ExpectEndsAt(host.Elapsed(), 900);
  ExpectStatus(kMicrosoft);
}

TEST_F(MouseOnOffTest, AClickOutsideTheBoxesHeldDownWaitsForMore) {
  SetMouseEnabled(true);
  host.MouseAt(Milliseconds(200), 34, 10, true);
  host.MouseAt(Milliseconds(700), 40, 10, true);  // dragged onto Off
  MouseOnOff();
  ExpectEndsAt(host.Elapsed(), 1100);
  ExpectStatus(kUninstalled);
}

TEST_F(MouseOnOffTest, PointerShownWhileOpenWithSupportOnAndHiddenAfter) {
  struct Case {
    bool support;
    std::uint8_t key;
    int duringDialog, after;
  };
  const Case cases[] = {
      {true, kEsc, 0, -1},
      {true, '2', 0, -1},
      {true, '1', 0, -1},  // the reset hides it
      {false, kEsc, -1, -1}, {false, '1', -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "support " << c.support << ", key " << int(c.key));
    Fresh();
    SetMouseEnabled(c.support);
    MouseDriver().pixelX = 300;
    MouseDriver().pixelY = 100;
    gShowCounters.clear();
    SetTimerVector(RecordShowCounter);
    host.KeyAt(Milliseconds(300), c.key);
    MouseOnOff();
    ASSERT_GE(gShowCounters.size(), 4u);
    EXPECT_EQ(gShowCounters[2], c.duringDialog);  // the tick at 165 ms
    EXPECT_EQ(MouseDriver().showCounter, c.after);
    EXPECT_EQ(MouseDriver().pixelX, c.support ? 1 : 300);
    EXPECT_EQ(MouseDriver().pixelY, c.support ? 1 : 100);
  }
}

}  // namespace
