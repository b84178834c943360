/*
 * Turns a child's libvterm screen into PC text cells. ChildScreenCells walks the cells of the
 * target mode and asks libvterm for each one; the character goes through the CP437 lookup and each
 * colour through PcColour, which settles defaults and the first sixteen indices itself and leaves
 * the rest to NearestVgaColour. The libvterm functions must have loaded before, since the pointer
 * from Vterm() is used as it comes.
 */
#include "platform/child/child_view.h"

#include <algorithm>
#include <utility>

#include "platform/child/vterm_library.h"
#include "platform/text/cp437.h"
#include "platform/text/palette.h"
#include "platform/text/utf8.h"

namespace {

// The ANSI colour order (black, red, green, yellow, blue, magenta, cyan,
// white) against the PC's (black, blue, green, cyan, red, magenta, brown,
// grey).
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int PcColour(const VTermColor& colour, bool foreground, bool bold) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return foreground ? (bold ? 15 : 7) : 0;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    const int index = colour.indexed.idx;
    if (index < 16) {
      // Index 9, bright red, becomes 4 + 8 = 12. Bold lifts a dark foreground to its bright twin
      // and changes nothing on a bright one.
      const int pc = kAnsiToPc[index & 7] + (index >= 8 ? 8 : 0);
      return foreground && bold ? (pc | 8) : pc;
    }
    // The 256-colour cube and greys, as the nearest of the sixteen.
    if (index < 232) {
      const int i = index - 16;
      // Cube steps 0 to 5 become 0, 95, 135, 175, 215 and 255: index 208 gives i = 192, steps 5,
      // 2, 0 and so the colour 255, 135, 0.
      const auto level = [](int v) { return static_cast<std::uint8_t>(v == 0 ? 0 : 55 + 40 * v); };
      return NearestVgaColour(Rgb{level(i / 36), level(i / 6 % 6), level(i % 6)});
    }
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return NearestVgaColour(Rgb{grey, grey, grey});
  }
  return NearestVgaColour(Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue});
}

}  // namespace

int NearestVgaColour(Rgb c) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const Rgb v = VgaColour(i);
    const long dr = c.r - v.r, dg = c.g - v.g, db = c.b - v.b;
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

void ChildScreenCells(const ChildScreen& child, ScreenModel& into) {
  into.mode = TextModeFor(child.rows() > 25 ? 259 : 3);
  into.brightBackgrounds = true;
  const VTermScreen* screen = child.Cells();
  for (int row = 1; row <= into.mode.rows; ++row) {
    for (int column = 1; column <= into.mode.columns; ++column) {
      VTermScreenCell cell{};
      std::uint8_t code = ' ';
      int foreground = 7, background = 0;
      // Cells outside the child's screen stay blanks on black; libvterm counts from 0 where the
      // model counts from 1.
      if (row <= child.rows() && column <= child.columns() &&
          Vterm()->screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell)) {
        const char32_t u = cell.chars[0];
        // Zero marks an empty cell and all ones the right half of a double-width character; both
        // stay a space but still take the cell's colours.
        if (u != 0 && u != 0xFFFFFFFFu) {
          const int cp = UnicodeToCp437(u);
          code = cp < 0 ? kReplacementGlyph : static_cast<std::uint8_t>(cp);
        }
        foreground = PcColour(cell.fg, true, cell.attrs.bold);
        background = PcColour(cell.bg, false, false);
        // libvterm reports reverse as an attribute beside unswapped colours, so the swap is made
        // here.
        if (cell.attrs.reverse) std::swap(foreground, background);
      }
      into.CharAt(column, row) = code;
      into.AttrAt(column, row) = static_cast<std::uint8_t>(background << 4 | foreground);
    }
  }
  VTermPos cursor{};
  Vterm()->state_get_cursorpos(Vterm()->obtain_state(child.Terminal()), &cursor);
  into.cursorColumn = std::min(cursor.col + 1, into.mode.columns);
  into.cursorRow = std::min(cursor.row + 1, into.mode.rows);
  into.cursorStart = child.cursorVisible() ? 6 : 32;
  into.cursorEnd = child.cursorVisible() ? 7 : 32;
}
