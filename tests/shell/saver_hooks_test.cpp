#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "saver/screen_saver.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

class SaverHooksTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    // The start of the console gives the vectors to the BIOS; start-up
    // starts the console again and so finds these.
    biosKeyboard_ = GetKeyboardVector();
    biosTimer_ = GetTimerVector();
  }
  void TearDown() override {
    ShutDownQuietly();
    ScriptedConsoleTest::TearDown();
  }
  InterruptHandler biosKeyboard_ = nullptr;
  InterruptHandler biosTimer_ = nullptr;
};

TEST_F(SaverHooksTest, StartUpInstallsBothHooksChainedToTheHandlersItFound) {
  Settings.SaverTicks = 7;
  Settings.SaverActive = 1;
  StartUp();
  EXPECT_EQ(GetKeyboardVector(), &KeyboardHook);
  EXPECT_EQ(GetTimerVector(), &TimerHook);
  EXPECT_EQ(Saver.OldKeyboardHandler, biosKeyboard_);
  EXPECT_EQ(Saver.OldTimerHandler, biosTimer_);

  // The first ticks already count against the start values.
  DelayMs(1000);
  EXPECT_EQ(Saver.IdleTicks, static_cast<std::int32_t>(TimerTicks()));
  EXPECT_GT(Saver.IdleTicks, 7);
  EXPECT_EQ(Settings.SaverTicks, 5460);
  EXPECT_EQ(Settings.SaverActive, 0);
  // A key starts the count again and reaches the key buffer.
  host.Key('a');
  DelayMs(5);  // before the next tick
  EXPECT_EQ(Saver.IdleTicks, 0);
  EXPECT_EQ(ReadKeyCode(), 'a');
}

TEST_F(SaverHooksTest, ShutDownPutsBackBothVectorsFoundAtStartUp) {
  StartUp();
  try {
    ShutDown(0);
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_EQ(GetKeyboardVector(), biosKeyboard_);
  EXPECT_EQ(GetTimerVector(), biosTimer_);
  const std::int32_t idle = Saver.IdleTicks;
  DelayMs(1000);
  EXPECT_EQ(Saver.IdleTicks, idle) << "the saver no longer counts after shut-down";
}

// What the screen shows when the key that ends the saver has been handled,
// and whether the saver showed before it.
std::string gRowAfterKey;
bool gSaverBeforeKey = false;
void KeyboardHookThenLook() {
  if (gRowAfterKey.empty()) {
    gSaverBeforeKey = Settings.SaverActive && ScreenRowText(7).find("Change Directory") == std::string::npos;
    KeyboardHook();
    gRowAfterKey = ScreenRowText(7);
  } else {
    KeyboardHook();
  }
}

TEST_F(SaverHooksTest, TheSaverStartsOverTheMenuAndTheKeyThatEndsItActsThere) {
  StartUp();
  gRowAfterKey.clear();
  gSaverBeforeKey = false;
  SetKeyboardVector(KeyboardHookThenLook);
  // The logo is first drawn on tick 5500, about 302 s after start-up.
  host.ExtendedKeyAt(std::chrono::seconds(310), 80);  // Down
  host.KeyAt(std::chrono::seconds(311), '\r');
  int choice = kMenuItemCount;
  MainMenu(choice, Settings.MenuItems, 1);
  EXPECT_TRUE(gSaverBeforeKey) << "the logo covered the menu";
  EXPECT_NE(gRowAfterKey.find("Change Directory"), std::string::npos) << "the menu is back at the key";
  EXPECT_EQ(choice, 2) << "Down acted in the menu";
  EXPECT_EQ(Settings.SaverActive, 0);
}

}  // namespace
