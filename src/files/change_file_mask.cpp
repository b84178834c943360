/*
 * Draws the mask dialog once and reads one line, without checking the typed mask or asking again.
 */
#include "files/change_file_mask.h"

#include "files/write_cells.h"
#include "platform/machine/console.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"

namespace {

constexpr int kPicture = 9;
constexpr int kTextColumn = 25;
constexpr int kMaskRow = 9, kInputRow = 11;

}  // namespace

std::string ChangeFileMask(std::string mask) {
  SetForeground(15);
  ClearScreen();
  DrawScreen(kPicture);
  GotoCell(kTextColumn, kMaskRow);
  WriteCells(mask);
  GotoCell(kTextColumn, kInputRow);
  std::string line = ReadLine();
  if (line.empty()) return mask;
  // The cut comes after reading, so a longer line is accepted and loses its tail.
  if (line.size() > kMaskLength) line.resize(kMaskLength);
  return line;
}
