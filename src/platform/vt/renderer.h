// Draws the screen model on a terminal: each frame is compared with what
// the terminal shows, and only the cells that differ are sent, in one
// buffer, with colours already in effect left out and the shortest cursor
// moves. Everything sent is made here from the model; no byte of a cell
// reaches the terminal as it is. A terminal larger than the screen shows
// it in its middle, on black; a 40-column screen takes two terminal
// columns a cell where there is room.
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
  // The terminal's size. Everything is drawn anew at the next frame.
  void Resize(int columns, int rows);
  // The terminal shows something unknown (after a suspend, say): draw all anew.
  void Invalidate();

  // Appends to `out` what brings the terminal from what it shows to `frame`
  // as it looks at `now` (blinking cells blink by this clock).
  void Render(const Frame& frame, TimePoint now, std::string& out);

  // The screen cell drawn on a terminal cell (both 1-based), for mouse
  // reports. False when that terminal cell lies outside the picture.
  bool ScreenCellAt(int terminalColumn, int terminalRow, int& column, int& row) const;
  // The terminal cells the picture takes; 0 while none is shown.
  int PictureColumns() const { return drawnAnew_ && !showingNotice_ ? layoutColumns_ * cellWidth_ : 0; }
  int PictureRows() const { return drawnAnew_ && !showingNotice_ ? layoutRows_ : 0; }
  // The terminal columns left of the picture and the rows above it: the
  // margins of a terminal larger than the picture.
  int PictureLeft() const { return left_; }
  int PictureTop() const { return top_; }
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
  int left_ = 0, top_ = 0;  // the margins around the picture
  bool drawnAnew_ = false;
  std::vector<Cell> shown_;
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
