/*
 * Stores glyphs and colours directly in video memory from the cursor on, then moves the cursor
 * itself.
 */
#include "files/write_cells.h"

#include <algorithm>
#include <cstdint>

#include "platform/machine/console.h"

void WriteCells(std::string_view cells) {
  CheckBreak();
  ScreenModel& screen = Screen();
  std::uint8_t* memory = VideoCells();
  const int row = screen.cursorRow;
  int column = screen.cursorColumn;
  for (char c : cells) {
    if (column > screen.windowRight) break;
    // Two bytes a cell: glyph, then attribute.
    const int at = 2 * screen.Index(column, row);
    memory[at] = static_cast<std::uint8_t>(c);
    memory[at + 1] = screen.attribute;
    ++column;
  }
  // With windowRight 80, filling cell 80 leaves column at 81; the cursor goes back to 80.
  screen.cursorColumn = std::min(column, screen.windowRight);
}
