/*
 * Turns a frame's text cells into a packed picture of colour indices, then enlarges parts of that
 * picture into window pixels. Update works out the final look of each cell, with pointer, blink
 * and cursor already applied, and compares it with the look it remembers; Paint redraws only the
 * cells that differ. The rectangles Update reports are in picture pixels, the form DrawScaled
 * takes to read the indices back and write palette colours.
 */
#include "platform/window/window_picture.h"

#include <algorithm>
#include <cstring>

bool CursorLines(int start, int end, int height, int& top, int& bottom) {
  // The VGA's cursor-off bit is worth 32 in the start value. On false, top and bottom keep the
  // caller's values.
  if (start >= 32 || start > end) return false;
  if (height <= 8) {
    top = std::min(start, height - 1);
    bottom = std::min(end, height - 1);
  } else {
    // Bottom comes first because top is held to it: a shape of 0 to 0 gives bottom 0 and top 1,
    // lowered to 0, so one line still shows.
    bottom = std::min(end * 2, height - 1);
    top = std::min(start * 2 + 1, bottom);
  }
  return true;
}

// The fonts are kept by reference and must outlive the picture.
WindowPicture::WindowPicture(const CellFont& font16, const CellFont& font8)
    : font16_(font16), font8_(font8), pixels_(kStride * kWindowPictureHeight, 0) {}

void WindowPicture::Update(const Frame& frame, bool blinkShown, bool cursorLit, std::vector<PictureRect>& changed) {
  const ScreenModel& screen = frame.screen;
  const TextMode& mode = screen.mode;
  // A switch between colour and grey alters no index, but the window's colours depend on it, so it
  // too must report every cell as changed.
  if (!valid_ || columns_ != mode.columns || rows_ != mode.rows || font8x8_ != mode.font8x8 || mono_ != mode.mono) {
    columns_ = mode.columns;
    rows_ = mode.rows;
    font8x8_ = mode.font8x8;
    mono_ = mode.mono;
    // Nothing a cell can show is this, so every cell is painted.
    Shown unknown;
    // A real cell has -1 here without a cursor, or a line from 0 up.
    unknown.cursorTop = -2;
    shown_.assign(static_cast<std::size_t>(columns_ * rows_), unknown);
    valid_ = true;
  }
  const CellFont& font = font8x8_ ? font8_ : font16_;
  const bool wide = columns_ == 40;
  const int cellWidth = wide ? 16 : 8;
  int cursorTop = -1, cursorBottom = -1;
  const bool cursorShows = cursorLit && CursorLines(screen.cursorStart, screen.cursorEnd, font.height, cursorTop,
                                                    cursorBottom);
  for (int row = 1; row <= rows_; ++row) {
    int runStart = 0;  // the first column of a run of changed cells, 0 for none
    // The extra column past the end never differs, so it closes a run that reaches the row's last
    // cell.
    for (int column = 1; column <= columns_ + 1; ++column) {
      bool differs = false;
      if (column <= columns_) {
        Shown cell;
        cell.code = screen.CharAt(column, row);
        std::uint8_t attribute = screen.AttrAt(column, row);
        // The driver's text pointer: the colours inverted, intensity and
        // blink masked off.
        if (frame.pointerVisible && column == frame.pointerColumn && row == frame.pointerRow) {
          // 0x1F becomes 0x60. Bit 7 is cleared before the blink test below, so the cell under the
          // pointer does not blink.
          attribute = static_cast<std::uint8_t>((attribute & 0x77) ^ 0x77);
        }
        cell.bright = screen.brightBackgrounds;
        // With bright backgrounds bit 7 is intensity and hides nothing. Otherwise 0x9E becomes
        // 0x91 in the hidden phase, blue on blue.
        if (!cell.bright && (attribute & 0x80) && !blinkShown) {
          // The hidden phase of a blinking glyph: drawn in its background.
          attribute = static_cast<std::uint8_t>((attribute & 0xF0) | ((attribute >> 4) & 0x07));
        }
        cell.attribute = attribute;
        if (cursorShows && column == screen.cursorColumn && row == screen.cursorRow) {
          cell.cursorTop = static_cast<std::int8_t>(cursorTop);
          cell.cursorBottom = static_cast<std::int8_t>(cursorBottom);
        }
        Shown& shown = shown_[static_cast<std::size_t>(screen.Index(column, row))];
        if (!(shown == cell)) {
          shown = cell;
          Paint(column, row, cell, font, wide);
          differs = true;
        }
      }
      if (differs && runStart == 0) runStart = column;
      if (!differs && runStart != 0) {
        // With 8-pixel cells, a run over columns 3 to 5 closes at column 6 and gives x 16 and
        // width 24.
        changed.push_back(
            PictureRect{(runStart - 1) * cellWidth, (row - 1) * font.height, (column - runStart) * cellWidth, font.height});
        runStart = 0;
      }
    }
  }
}

void WindowPicture::Paint(int column, int row, const Shown& cell, const CellFont& font, bool wide) {
  const std::uint8_t pair[2] = {cell.code, cell.attribute};
  const std::size_t cellBytes = wide ? 8 : 4;
  // Two pixels share a byte, so column 3 of row 2 in the 16-line font starts at 16 * 320 + 2 * 4 =
  // 5128.
  std::uint8_t* at = &pixels_[static_cast<std::size_t>((row - 1) * font.height) * kStride +
                              static_cast<std::size_t>(column - 1) * cellBytes];
  PaintCellRow(font, pair, 1, wide, cell.bright ? BlinkBit::BrightBackground : BlinkBit::Blink, at, kStride);
  // The VGA draws the cursor's lines in the cell's foreground colour.
  const auto foreground = static_cast<std::uint8_t>(ForegroundOf(cell.attribute) * 0x11);
  // A cursorTop of -1 ends the loop at once. The glyph is painted first, so the cursor's lines
  // cover it. The colour stands in both halves of the byte: 7 is written as 0x77.
  for (int y = cell.cursorTop; y >= 0 && y <= cell.cursorBottom; ++y) {
    std::memset(at + static_cast<std::size_t>(y) * kStride, foreground, cellBytes);
  }
}

// Nothing is clipped here, so the canvas must have room for the whole scaled rectangle.
PictureRect DrawScaled(const WindowPicture& picture, const WindowLayout& layout, const std::uint32_t palette[16],
                       const PictureRect& rect, std::uint32_t* canvas, int pitch) {
  const int scale = layout.scale;
  // Both edges go through ScaledRow, so rectangles that touch in the picture also touch in the
  // window. Stretched at scale 1, picture row 0 takes window rows 0 and 1, and row 1 takes only
  // row 2.
  const int firstRow = layout.ScaledRow(rect.y), endRow = layout.ScaledRow(rect.y + rect.height);
  const int left = layout.left + rect.x * scale;
  for (int r = firstRow; r < endRow; ++r) {
    const int y = layout.PictureRow(r);
    std::uint32_t* out = canvas + static_cast<std::size_t>(layout.top + r) * static_cast<std::size_t>(pitch) + left;
    // A scaled row is the same for every window row of one picture row.
    if (r > firstRow && layout.PictureRow(r - 1) == y) {
      // The row above was drawn in this same call, since r is past firstRow; pitch counts pixels,
      // as out does.
      std::memcpy(out, out - pitch, sizeof(std::uint32_t) * static_cast<std::size_t>(rect.width * scale));
      continue;
    }
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      const std::uint32_t colour = palette[picture.IndexAt(x, y)];
      for (int i = 0; i < scale; ++i) *out++ = colour;
    }
  }
  return PictureRect{left, layout.top + firstRow, rect.width * scale, endRow - firstRow};
}
