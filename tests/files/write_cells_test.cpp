/*
 * Checks that WriteCells gives each byte one cell, control bytes included, and stops at column 80.
 */
#include <gtest/gtest.h>

#include "files/write_cells.h"
#include "platform/machine/console.h"
#include "support/scripted_console.h"

namespace {

class WriteCellsTest : public ScriptedConsoleTest {};

TEST_F(WriteCellsTest, EveryByteIsOneCellAndNothingWraps) {
  SetForeground(14);
  SetBackground(1);
  GotoCell(70, 3);
  // The explicit length keeps the zero byte in the string. These eight bytes fill columns 70 to
  // 77, so only "+ov" still fits.
  WriteCells(std::string("\x1b[\x07\r\n\b\x00Z", 8) + "+overflow");
  EXPECT_EQ(ScreenText(3, 70, 80), std::string("\x1b[\x07\r\n\b\x00Z+ov", 11));
  for (int column = 70; column <= 80; ++column) EXPECT_EQ(AttributeAt(column, 3), 0x1E) << column;
  EXPECT_EQ(ScreenRowText(4), std::string(80, ' ')) << "the text ran onto the next row";
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorColumn(), 80);
  EXPECT_EQ(host.bells, 0);

  GotoCell(1, 5);
  WriteCells("abc");
  EXPECT_EQ(ScreenText(5, 1, 4), "abc ");
  EXPECT_EQ(CursorColumn(), 4);
}

}  // namespace
