#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "shell/program.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

// What the screen shows as the timer hook sees it: "menu N" (the main menu
// with item N highlighted), "help N" (the help topics with N highlighted),
// "page" (a help page), or "other".
std::string ScreenKind() {
  const auto highlighted = [](int column, int background) {
    std::string items;
    for (int item = 1; item <= 13; ++item) {
      if (((AttributeAt(column, item + 6) >> 4) & 7) == background) items += " " + std::to_string(item);
    }
    return items;
  };
  if (ScreenRowText(3).find("HELP  MENU") != std::string::npos) return "help" + highlighted(40, 3);
  if (ScreenRowText(21).find("back to the topics") != std::string::npos) return "page";
  if (ScreenRowText(7).find("Change Directory") != std::string::npos) return "menu" + highlighted(40, 1);
  return "other";
}

std::vector<std::string> gScreens;
void RecordScreens() {
  const std::string kind = ScreenKind();
  if (gScreens.empty() || gScreens.back() != kind) gScreens.push_back(kind);
}

class HelpFlowTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    StartUp();
    gScreens.clear();
    SetTimerVector(RecordScreens);
  }
  void TearDown() override {
    ShutDownQuietly();
    ScriptedConsoleTest::TearDown();
  }
};

TEST_F(HelpFlowTest, AfterTheHelpBrowserTheMenuOpensOnItsItem) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> helpKeys;  // what leaves the browser
    std::vector<std::string> screens;
  };
  const Case cases[] = {
      // The last screen is the exit dialog's.
      {"Esc in the list", {27}, {"menu 1", "help 1", "menu 11", "help 1", "menu 11", "other"}},
      {"Esc on a page", {13, 27}, {"menu 1", "help 1", "page", "menu 11", "help 1", "menu 11", "other"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = ScriptedHost();
    TearDown();
    SetUp();
    // "h" opens the browser; Enter on the menu that follows takes the item
    // it opens on, the browser again; Esc there, and Esc on the menu ends
    // the loop.
    int at = 0;
    host.KeyAt(Milliseconds(at), 'h');
    for (std::uint8_t key : c.helpKeys) host.KeyAt(Milliseconds(at += 500), key);
    host.KeyAt(Milliseconds(at += 500), 13);
    host.KeyAt(Milliseconds(at += 500), 27);
    host.KeyAt(Milliseconds(at += 500), 27);
    host.KeyAt(Milliseconds(at += 500), 'y');  // Yes in the exit dialog
    MainLoop();
    EXPECT_TRUE(host.ScriptDone());
    EXPECT_EQ(Settings.MenuChoice, 13);
    EXPECT_EQ(gScreens, c.screens);
  }
}

}  // namespace
