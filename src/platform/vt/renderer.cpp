#include "platform/vt/renderer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/text/cp437.h"
#include "platform/text/double_width.h"
#include "platform/text/utf8.h"

namespace {

// "\x1b[" n final, with n left out where the terminal takes it as 1.
std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += final;
  return s;
}

bool IsBlank(char32_t glyph) { return glyph == U' ' || glyph == U'\u00A0'; }

// The notice in lines no wider than the terminal, broken between words.
std::vector<std::string> WrapText(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    while (static_cast<int>(word.size()) > width) {
      if (!line.empty()) lines.push_back(line), line.clear();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    if (word.empty()) continue;
    if (line.empty()) {
      line = word;
    } else if (static_cast<int>(line.size() + 1 + word.size()) <= width) {
      line += ' ' + word;
    } else {
      lines.push_back(line);
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

Renderer::Renderer(ColourDepth depth, int columns, int rows)
    : depth_(depth), terminalColumns_(std::max(1, columns)), terminalRows_(std::max(1, rows)) {
  SetColourDepth(depth);
}

void Renderer::SetColourDepth(ColourDepth depth) {
  depth_ = depth;
  for (int mono = 0; mono < 2; ++mono) {
    for (int index = 0; index < 16; ++index) colours_[mono][index] = TerminalColour(index, mono != 0, depth);
  }
  Invalidate();
}

void Renderer::SetDoubleWidthLines(bool on) {
  doubleWidthLines_ = on;
  Invalidate();
}

void Renderer::Resize(int columns, int rows) {
  terminalColumns_ = std::max(1, columns);
  terminalRows_ = std::max(1, rows);
  Invalidate();
}

void Renderer::Invalidate() {
  drawnAnew_ = false;
  showingNotice_ = false;
  penForeground_ = penBackground_ = kUnknown;
  cursorColumn_ = cursorRow_ = 0;
  cursorVisible_ = -1;
  cursorShape_ = -1;
}

void Renderer::Render(const Frame& frame, TimePoint now, std::string& out) {
  if (!epochSet_) {
    epoch_ = now;
    epochSet_ = true;
  }
  const TextMode& mode = frame.screen.mode;
  if (terminalColumns_ < mode.columns || terminalRows_ < mode.rows) {
    RenderNotice(mode.columns, mode.rows, out);
    return;
  }
  // A 40-column mode takes two terminal columns a cell where there is room,
  // so that it fills the width as it filled the PC's screen: on rows of
  // double width where the terminal has them.
  const bool wide = mode.columns == 40 && terminalColumns_ >= 80;
  const int width = wide ? 2 : 1;
  const bool doubleRows = wide && doubleWidthLines_;
  if (!drawnAnew_ || showingNotice_ || layoutColumns_ != mode.columns || layoutRows_ != mode.rows ||
      cellWidth_ != width || doubleRows_ != doubleRows) {
    layoutColumns_ = mode.columns;
    layoutRows_ = mode.rows;
    cellWidth_ = width;
    doubleRows_ = doubleRows;
    // A larger terminal shows the picture in its middle, as a monitor
    // shows the PC's screen, with black around it. A double-width row
    // holds half the terminal's columns, each position on two of them.
    left_ = doubleRows_ ? 2 * ((terminalColumns_ / 2 - layoutColumns_) / 2)
                        : (terminalColumns_ - layoutColumns_ * cellWidth_) / 2;
    top_ = (terminalRows_ - layoutRows_) / 2;
    StartAnew(colours_[mode.mono ? 1 : 0][0], out);
  }
  const auto sinceEpoch = now - epoch_;
  const bool blinkOn = sinceEpoch < Clock::duration::zero() || (sinceEpoch / kBlinkHalfPeriod) % 2 == 0;
  std::string cells;
  RenderCells(frame, blinkOn, cells);
  // The cursor would run across the screen while the cells are drawn.
  if (!cells.empty()) SetCursorVisible(false, out);
  out += cells;
  RenderCursor(frame, out);
}

void Renderer::StartAnew(std::uint32_t black, std::string& out) {
  // The erase fills the screen in the background in effect: the margins
  // are black, whatever the terminal's own background is.
  out += "\x1b[0m\x1b[";
  AppendColourParameters(out, black, true, depth_);
  out += "m\x1b[2J";
  penForeground_ = kUnknown;
  penBackground_ = black;
  if (doubleRows_) MarkDoubleWidthRows(out);
  shown_.assign(static_cast<std::size_t>(ShownColumns() * layoutRows_), Cell{});
  drawnBytes_.clear();
  drawnAnew_ = true;
  showingNotice_ = false;
}

// A terminal forgets a row's double width when the row is erased whole
// (xterm does on every whole-screen erase, keeps it on a line erase), so
// the rows are marked after every erase that is sent.
void Renderer::MarkDoubleWidthRows(std::string& out) {
  for (int row = 1; row <= layoutRows_; ++row) {
    MoveTo(1, top_ + row, out);
    out += "\x1b#6";
  }
}

void Renderer::RenderNotice(int neededColumns, int neededRows, std::string& out) {
  if (showingNotice_ && noticeColumns_ == neededColumns && noticeRows_ == neededRows) return;
  noticeColumns_ = neededColumns;
  noticeRows_ = neededRows;
  out += "\x1b[0m\x1b[2J";
  penForeground_ = penBackground_ = kUnknown;
  const std::string text = "ansiscope needs a terminal of at least " + std::to_string(neededColumns) + " x " +
                           std::to_string(neededRows) + "; this one is " + std::to_string(terminalColumns_) +
                           " x " + std::to_string(terminalRows_);
  std::vector<std::string> lines = WrapText(text, terminalColumns_);
  if (static_cast<int>(lines.size()) > terminalRows_) lines.resize(terminalRows_);
  const int top = (terminalRows_ - static_cast<int>(lines.size())) / 2 + 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int column = (terminalColumns_ - static_cast<int>(lines[i].size())) / 2 + 1;
    MoveTo(column, top + static_cast<int>(i), out);
    out += lines[i];
    cursorColumn_ = 0;
  }
  SetCursorVisible(false, out);
  showingNotice_ = true;
  drawnAnew_ = false;  // the picture comes back whole
}

void Renderer::RenderCells(const Frame& frame, bool blinkOn, std::string& out) {
  const ScreenModel& screen = frame.screen;
  const std::uint32_t* colours = colours_[screen.mode.mono ? 1 : 0];
  // Bit 7 blinks the glyph, or with the blink switch off makes the
  // background bright.
  const bool brightBackgrounds = screen.brightBackgrounds;
  const int shownColumns = ShownColumns();
  // Terminal cells a screen cell takes on its row: a double-width row
  // draws it as one glyph, letter-spacing as two.
  const int parts = doubleRows_ ? 1 : cellWidth_;
  const int leftMargin = doubleRows_ ? left_ / 2 : left_;
  const int rowEnd = doubleRows_ ? terminalColumns_ / 2 : terminalColumns_;
  const std::size_t rowBytes = 2 * static_cast<std::size_t>(layoutColumns_);
  const int pointerRow = frame.pointerVisible ? frame.pointerRow : 0;
  const bool asDrawn = drawnBytes_.size() == rowBytes * static_cast<std::size_t>(layoutRows_) &&
                       drawnBlinkOn_ == blinkOn && drawnBrightBackgrounds_ == brightBackgrounds &&
                       drawnMono_ == screen.mode.mono;
  if (!asDrawn) drawnBytes_.assign(rowBytes * static_cast<std::size_t>(layoutRows_), 0);
  for (int row = 1; row <= layoutRows_; ++row) {
    const std::uint8_t* bytes = &screen.cells[2 * static_cast<std::size_t>(screen.Index(1, row))];
    std::uint8_t* drawn = &drawnBytes_[static_cast<std::size_t>(row - 1) * rowBytes];
    if (asDrawn && row != pointerRow && row != drawnPointerRow_ && std::memcmp(bytes, drawn, rowBytes) == 0) continue;
    std::memcpy(drawn, bytes, rowBytes);
    for (int column = 1; column <= layoutColumns_; ++column) {
      std::uint8_t attribute = screen.AttrAt(column, row);
      // The mouse driver's text pointer: the colours inverted, intensity
      // and blink masked off.
      if (frame.pointerVisible && column == frame.pointerColumn && row == frame.pointerRow) {
        attribute = static_cast<std::uint8_t>((attribute & 0x77) ^ 0x77);
      }
      const int background = brightBackgrounds ? attribute >> 4 : (attribute >> 4) & 7;
      const bool hidden = !brightBackgrounds && (attribute & 0x80) && !blinkOn;
      const int foreground = hidden ? background : attribute & 15;
      const std::uint8_t code = screen.CharAt(column, row);
      const CellHalves halves = parts == 2 ? DoubleWidthGlyphs(code) : CellHalves{Cp437ToUnicode(code), U' '};
      for (int part = 0; part < parts; ++part) {
        const Cell cell{part == 0 ? halves.left : halves.right, colours[foreground], colours[background]};
        const int pictureColumn = (column - 1) * parts + 1 + part;
        Cell& shown = shown_[static_cast<std::size_t>((row - 1) * shownColumns + pictureColumn - 1)];
        if (shown == cell) continue;
        const int terminalColumn = leftMargin + pictureColumn;
        MoveTo(terminalColumn, top_ + row, out);
        if (IsBlank(cell.glyph)) {
          // A blank shows no foreground: keep whichever is in effect.
          SetColours(penForeground_ == kUnknown ? cell.foreground : penForeground_, cell.background, out);
        } else {
          SetColours(cell.foreground, cell.background, out);
        }
        AppendUtf8(out, cell.glyph);
        shown = cell;
        // At the last column the cursor stays put (autowrap is off), but
        // terminals differ on what comes next: move absolutely then.
        cursorColumn_ = terminalColumn < rowEnd ? terminalColumn + 1 : 0;
      }
    }
  }
  drawnBlinkOn_ = blinkOn;
  drawnBrightBackgrounds_ = brightBackgrounds;
  drawnMono_ = screen.mode.mono;
  drawnPointerRow_ = pointerRow;
}

void Renderer::RenderCursor(const Frame& frame, std::string& out) {
  const ScreenModel& screen = frame.screen;
  if (screen.CursorHidden()) {
    SetCursorVisible(false, out);
    return;
  }
  MoveTo(CursorColumnOf(screen.cursorColumn), top_ + screen.cursorRow, out);
  // A cursor of three or more scan lines is drawn as a block, a thinner one
  // as the underline; both blink like the PC's.
  const int shape = screen.cursorEnd - screen.cursorStart >= 2 ? 1 : 3;
  if (shape != cursorShape_) {
    out += "\x1b[" + std::to_string(shape) + " q";
    cursorShape_ = shape;
  }
  SetCursorVisible(true, out);
}

int Renderer::CursorColumnOf(int screenColumn) const {
  return doubleRows_ ? left_ / 2 + screenColumn : left_ + (screenColumn - 1) * cellWidth_ + 1;
}

void Renderer::SetCursorVisible(bool visible, std::string& out) {
  if (cursorVisible_ == static_cast<int>(visible)) return;
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  cursorVisible_ = visible;
}

void Renderer::MoveTo(int column, int row, std::string& out) {
  if (column == cursorColumn_ && row == cursorRow_) return;
  std::string best = "\x1b[";
  if (row != 1 || column != 1) best += std::to_string(row);
  if (column != 1) best += ';' + std::to_string(column);
  best += 'H';
  if (cursorColumn_ > 0 && cursorRow_ > 0) {
    // Relative moves: a vertical part, then a horizontal part.
    std::string vertical;
    if (row > cursorRow_) {
      const int down = row - cursorRow_;
      vertical = down <= 3 ? std::string(down, '\n') : Csi(down, 'B');  // LF keeps the column
    } else if (row < cursorRow_) {
      vertical = Csi(cursorRow_ - row, 'A');
    }
    std::string horizontal;
    if (column == 1 && cursorColumn_ != 1) {
      horizontal = "\r";
    } else if (column > cursorColumn_) {
      horizontal = Csi(column - cursorColumn_, 'C');
    } else if (column < cursorColumn_) {
      const int left = cursorColumn_ - column;
      horizontal = left <= 3 ? std::string(left, '\b') : Csi(left, 'D');
    }
    if (vertical.size() + horizontal.size() < best.size()) best = vertical + horizontal;
  }
  out += best;
  cursorColumn_ = column;
  cursorRow_ = row;
}

void Renderer::SetColours(std::uint32_t foreground, std::uint32_t background, std::string& out) {
  const bool changeForeground = foreground != penForeground_;
  const bool changeBackground = background != penBackground_;
  if (!changeForeground && !changeBackground) return;
  out += "\x1b[";
  if (changeForeground) AppendColourParameters(out, foreground, false, depth_);
  if (changeForeground && changeBackground) out += ';';
  if (changeBackground) AppendColourParameters(out, background, true, depth_);
  out += 'm';
  penForeground_ = foreground;
  penBackground_ = background;
}

bool Renderer::ScreenCellAt(int terminalColumn, int terminalRow, int& column, int& row) const {
  if (!drawnAnew_ || showingNotice_) return false;
  const int pictureColumn = terminalColumn - left_, pictureRow = terminalRow - top_;
  if (pictureColumn < 1 || pictureRow < 1 || pictureRow > layoutRows_ || pictureColumn > layoutColumns_ * cellWidth_) {
    return false;
  }
  column = (pictureColumn - 1) / cellWidth_ + 1;
  row = pictureRow;
  return true;
}
