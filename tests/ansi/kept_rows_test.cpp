/*
 * Tests a store that holds the newest screen rows up to a limit, and the scoped keeper that fills
 * it from a live screen. The store tests write a number into each row's characters and read it
 * back, so a lost or misplaced row shows up as a wrong number. The last test scrolls a scripted
 * console instead and checks the text of the rows that left it.
 */
#include "ansi/kept_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/console.h"
#include "support/scripted_console.h"

namespace {

// A row of `columns` cells whose first two characters hold `number`.
std::vector<std::uint8_t> NumberedRow(int number, int columns) {
  // Two bytes a cell, character then attribute, so the characters lie at the even offsets.
  std::vector<std::uint8_t> cells(2 * static_cast<std::size_t>(columns), 7);
  cells[0] = static_cast<std::uint8_t>(number % 256);
  // Low byte first: row 25003 is stored as 171 and 97, and 171 + 256 * 97 gives it back. Numbers
  // past 65535 would wrap.
  cells[2] = static_cast<std::uint8_t>(number / 256);
  return cells;
}

int RowNumber(const std::uint8_t* cells) { return cells[0] + 256 * cells[2]; }

TEST(KeptRows, KeepsTheNewestRowsUpToItsLimitInBoundedMemory) {
  struct Case {
    const char* what;
    int mostRows;
    int rows;      // kept in turn, numbered from 0, of 80 cells
    int count;     // kept in the end
    // Equals rows minus count: 35003 - 10000 = 25003.
    int oldest;    // the number of the oldest kept
  };
  const Case cases[] = {
      {"a few rows are kept in order", KeptRows::kMostRows, 3, 3, 0},
      {"a small store drops the oldest first", 4, 10, 4, 6},
      {"ten thousand rows fill the store exactly", KeptRows::kMostRows, 10000, 10000, 0},
      {"past ten thousand the oldest go", KeptRows::kMostRows, 10005, 10000, 5},
      {"a store that has come round many times", KeptRows::kMostRows, 35003, 10000, 25003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeptRows kept(c.mostRows);
    for (int i = 0; i < c.rows; ++i) kept.Keep(NumberedRow(i, 80).data(), 80);
    ASSERT_EQ(kept.Count(), c.count);
    EXPECT_EQ(kept.Columns(), 80);
    for (int i = 0; i < c.count; ++i) ASSERT_EQ(RowNumber(kept.Row(i)), c.oldest + i) << "row " << i;
    EXPECT_LE(kept.BytesHeld(), 2u * 80u * static_cast<std::size_t>(c.mostRows));
  }
  EXPECT_EQ(KeptRows::kMostRows, 10000);
}

TEST(KeptRows, ARowOfAnotherWidthDropsThoseBeforeIt) {
  KeptRows kept;
  for (int i = 0; i < 3; ++i) kept.Keep(NumberedRow(i, 80).data(), 80);
  kept.Keep(NumberedRow(7, 40).data(), 40);
  ASSERT_EQ(kept.Count(), 1);
  EXPECT_EQ(kept.Columns(), 40);
  EXPECT_EQ(RowNumber(kept.Row(0)), 7);
}

// The hook takes the rows as they leave the top of the screen, whole, and
// is gone with the keeper.
class RowsKeptWhileShownTest : public ScriptedConsoleTest {};

TEST_F(RowsKeptWhileShownTest, TakesTheRowsThatScrollOffAndLetsGoAfterwards) {
  KeptRows kept;
  {
    // The inner scope ends the keeper before the checks, while the store lives on.
    const RowsKeptWhileShown keeping(kept);
    for (int line = 1; line <= 27; ++line) WriteText("line " + std::to_string(line) + "\r\n");
  }
  ASSERT_EQ(kept.Count(), 3);
  const std::uint8_t* first = kept.Row(0);
  EXPECT_EQ(std::string({static_cast<char>(first[0]), static_cast<char>(first[2]), static_cast<char>(first[10])}),
            "li1");
  EXPECT_EQ(kept.Row(2)[10], '3');
  WriteText("one more\r\n");
  EXPECT_EQ(kept.Count(), 3) << "nothing is kept once the keeper is gone";
}

}  // namespace
