// The hook for rows that leave the top of the screen: called once for each
// row a scroll of the whole width pushes off, with that row still whole,
// and never for a scroll inside a window below the top or narrower than
// the screen, whose rows do not leave the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/console.h"
#include "support/scripted_console.h"

namespace {

std::vector<std::string> gLeft;
std::vector<int> gColumns;

void Collect(const std::uint8_t* cells, const TextMode& mode) {
  std::string text;
  for (int column = 0; column < mode.columns; ++column) text.push_back(static_cast<char>(cells[2 * column]));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  gLeft.push_back(text);
  gColumns.push_back(mode.columns);
}

class RowLeavingTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    gLeft.clear();
    gColumns.clear();
    SetRowLeavingHook(Collect);
  }
  void TearDown() override {
    SetRowLeavingHook(nullptr);
    ScriptedConsoleTest::TearDown();
  }
};

TEST_F(RowLeavingTest, EachRowScrolledOffTheTopIsHandedOverWhole) {
  for (int i = 1; i <= 27; ++i) WriteText("line " + std::to_string(i) + "\r\n");
  // 27 line ends from row 1 of 25 rows: three rows went off the top.
  EXPECT_EQ(gLeft, (std::vector<std::string>{"line 1", "line 2", "line 3"}));
  EXPECT_EQ(ScreenText(1, 1, 6), "line 4");

  // A write into the bottom-right cell wraps and scrolls too.
  gLeft.clear();
  GotoCell(80, 25);
  WriteText("x");
  EXPECT_EQ(gLeft, (std::vector<std::string>{"line 4"}));

  // In 40 columns the row is 40 cells.
  SetTextMode(1);
  gLeft.clear();
  WriteText("forty\r\n");
  for (int i = 0; i < 24; ++i) WriteText("\n");
  EXPECT_EQ(gLeft, (std::vector<std::string>{"forty"}));
  EXPECT_EQ(gColumns.back(), 40);
}

TEST_F(RowLeavingTest, RowsThatStayOnTheScreenAreNotHandedOver) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
  };
  const std::vector<Case> cases = {
      {"a window below the top", 1, 5, 80, 25},
      {"a window narrower than the screen", 1, 1, 40, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTextMode(3);
    SetWindow(c.x1, c.y1, c.x2, c.y2);
    for (int i = 0; i < 40; ++i) WriteText("row\r\n");
    EXPECT_TRUE(gLeft.empty());
  }
  // And with no hook, a scroll is a scroll.
  SetRowLeavingHook(nullptr);
  SetTextMode(3);
  for (int i = 0; i < 30; ++i) WriteText("row\r\n");
  EXPECT_TRUE(gLeft.empty());
}

TEST_F(RowLeavingTest, AStartedConsoleHasNoHook) {
  StartConsole();
  for (int i = 0; i < 30; ++i) WriteText("row\r\n");
  EXPECT_TRUE(gLeft.empty());
}

}  // namespace
