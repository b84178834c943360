/*
 * Draws two marks mirrored across a bar, one frame for each offset, and moves the offset a step
 * between frames, turning at either limit.
 */
#include "screens/swinging_marks.h"

#include "platform/machine/console.h"
#include "state/program_settings.h"

namespace {

constexpr unsigned kColourStepMs = 10;
constexpr int kLastOffset = 4;

void DrawFrame(const SwingingMarks& marks, int offset) {
  SetBackground(marks.background);
  for (int colour : marks.colours) {
    SetForeground(colour);
    GotoCell(marks.leftColumn + offset, marks.row);
    WriteChar(marks.leftGlyph);
    GotoCell(marks.rightColumn - offset, marks.row);
    WriteChar(marks.rightGlyph);
    DelayMs(kColourStepMs);
  }
}

}  // namespace

void SwingMarks(const SwingingMarks& marks) {
  int offset = 0;
  bool inward = true;
  do {
    DrawFrame(marks, offset);
    offset += inward ? 1 : -1;
    // Stepping from 4 gives 5, which is put back to 4 as the direction turns.
    if (offset > kLastOffset) {
      inward = false;
      offset = kLastOffset;
    } else if (offset < 0) {
      inward = true;
      offset = 0;
    }
  } while (!KeyWaiting() && !Settings.SaverActive);
}
