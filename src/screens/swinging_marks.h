// The animation of the menus' highlight bars: two marks that swing from the
// ends of the bar five cells inward and back, pulsing through a run of
// colours at each place.
#pragma once

#include <cstdint>
#include <span>

struct SwingingMarks {
  int row;
  int leftColumn;   // the outer cells of the bar, where the marks start
  int rightColumn;
  std::uint8_t leftGlyph, rightGlyph;
  int background;
  // One frame writes both marks in each colour in turn, 10 ms apart. The
  // last colour should be the bar's own, so that the marks stay in their
  // cells unseen.
  std::span<const int> colours;
};

// Runs frames until a key waits or the screen saver shows, testing both
// after each frame, so that one frame is always drawn whole and the saver's
// screen is never drawn over. The offsets from the ends run 0, 1, 2, 3, 4,
// 4, 3, 2, 1, 0, 0, 1, ...: each end is drawn twice in a row.
void SwingMarks(const SwingingMarks& marks);
