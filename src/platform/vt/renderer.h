// Draws the screen model on a terminal: each frame is compared with what
// the terminal shows, and only the cells that differ are sent, in one
// buffer, with colours already in effect left out and the shortest cursor
// moves. Everything sent is made here from the model; no byte of a cell
// reaches the terminal as it is. A terminal larger than the screen shows
// it in its middle, on black; a 40-column screen takes two terminal
// columns a cell where there is room: on a terminal that has DEC
// double-width lines, every row double-width with one glyph a cell, as the
// PC drew it, and elsewhere letter-spaced (platform/text/double_width).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/host.h"
#include "platform/text/palette.h"

// Half a cycle of the blink: about 1.9 blinks a second, as on the VGA.
inline constexpr Milliseconds kBlinkHalfPeriod{267};

class Renderer {
 public:
  explicit Renderer(ColourDepth depth = ColourDepth::TrueColour, int columns = 80, int rows = 25);

  void SetColourDepth(ColourDepth depth);
  // Whether the terminal keeps DEC double-width lines (ESC # 6), which the
  // 40-column modes are then drawn on. Everything is drawn anew at the next frame.
  void SetDoubleWidthLines(bool on);
  bool DoubleWidthLines() const { return doubleWidthLines_; }
  // The terminal's size. Everything is drawn anew at the next frame.
  void Resize(int columns, int rows);
  // The terminal shows something unknown (after a suspend, say): draw all anew.
  void Invalidate();

  // Appends to `out` what brings the terminal from what it shows to `frame`
  // as it looks at `now` (blinking cells blink by this clock).
  void Render(const Frame& frame, TimePoint now, std::string& out);

  // The screen cell drawn on a terminal cell (both 1-based), for mouse
  // reports. False when that terminal cell lies outside the picture. On
  // double-width rows the terminal reports the column under the pointer
  // as on any row (xterm does), so both drawings map back alike.
  bool ScreenCellAt(int terminalColumn, int terminalRow, int& column, int& row) const;
  // The terminal cells the picture takes; 0 while none is shown.
  int PictureColumns() const { return drawnAnew_ && !showingNotice_ ? layoutColumns_ * cellWidth_ : 0; }
  int PictureRows() const { return drawnAnew_ && !showingNotice_ ? layoutRows_ : 0; }
  // The terminal columns left of the picture and the rows above it: the
  // margins of a terminal larger than the picture.
  int PictureLeft() const { return left_; }
  int PictureTop() const { return top_; }
  // The column to place the terminal's cursor at for a screen column: on
  // double-width rows a position along the row, which shows two columns wide.
  int CursorColumnOf(int screenColumn) const;
  // Whether the last frame was the notice that the terminal is too small.
  bool ShowingNotice() const { return showingNotice_; }
  int TerminalColumns() const { return terminalColumns_; }
  int TerminalRows() const { return terminalRows_; }

 private:
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
  struct Cell {
    char32_t glyph = kUnknown;
    std::uint32_t foreground = kUnknown, background = kUnknown;
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  void StartAnew(std::uint32_t black, std::string& out);
  void MarkDoubleWidthRows(std::string& out);
  // The terminal cells of the picture a row holds.
  int ShownColumns() const { return doubleRows_ ? layoutColumns_ : layoutColumns_ * cellWidth_; }
  void RenderNotice(int neededColumns, int neededRows, std::string& out);
  void RenderCells(const Frame& frame, bool blinkOn, std::string& out);
  void RenderCursor(const Frame& frame, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  void SetColours(std::uint32_t foreground, std::uint32_t background, std::string& out);
  void SetCursorVisible(bool visible, std::string& out);

  ColourDepth depth_;
  // The terminal colour of each PC colour, in colour and in the grey modes.
  std::uint32_t colours_[2][16];
  int terminalColumns_, terminalRows_;
  // The picture as the terminal shows it: the layout it was drawn with
  // (screen columns, rows, terminal columns a cell, where it stands) and
  // its terminal cells.
  int layoutColumns_ = 0, layoutRows_ = 0, cellWidth_ = 1;
  bool doubleWidthLines_ = false;
  // The picture's rows are double-width: a cell is one position of the
  // row, cellWidth_ (2) terminal columns wide.
  bool doubleRows_ = false;
  int left_ = 0, top_ = 0;  // the margins around the picture, in terminal columns
  bool drawnAnew_ = false;
  std::vector<Cell> shown_;
  // The screen's bytes as the last frame drew them, with what else decided
  // its cells (the blink phase, the blink switch, colour or grey, the
  // pointer's row): a row whose bytes are the same, away from the pointer,
  // is drawn as it was and is not looked at cell by cell again.
  std::vector<std::uint8_t> drawnBytes_;
  bool drawnBlinkOn_ = false, drawnBrightBackgrounds_ = false, drawnMono_ = false;
  int drawnPointerRow_ = 0;  // 0: no pointer
  bool showingNotice_ = false;
  int noticeColumns_ = 0, noticeRows_ = 0;  // the size the notice asks for
  // The terminal's pen and cursor; 0 or kUnknown when not known.
  std::uint32_t penForeground_ = kUnknown, penBackground_ = kUnknown;
  int cursorColumn_ = 0, cursorRow_ = 0;
  int cursorVisible_ = -1;  // -1 unknown
  int cursorShape_ = -1;
  bool epochSet_ = false;
  TimePoint epoch_{};
};
