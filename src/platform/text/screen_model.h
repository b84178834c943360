// The PC's colour text screen as plain data: the cell memory, the mode, the
// window, the cursor and the current attribute. No I/O happens here; the
// console operations change it and a host presents it.
#pragma once

#include <array>
#include <cstdint>

// The PC's colour memory: what the program's screens, captures and
// direct writes see.
inline constexpr int kColourMemoryCells = 16384;
// A picture can be drawn on a canvas wider than the PC's screen, up to this
// many columns, in the rows of the mode (50 at most). Its cells need more
// memory than the PC had: the model holds the largest such canvas, and the
// cells past the colour memory are used by nothing else.
inline constexpr int kMostColumns = 512;
inline constexpr int kCellMemoryCells = kMostColumns * 50;
static_assert(kCellMemoryCells >= kColourMemoryCells);

struct TextMode {
  int number = 3;      // the mode as the console understood it: 0, 1, 2, 3, 7, 256, 257, 258, 259
  int columns = 80;    // 40 or 80; 1 to kMostColumns on a picture's wide canvas
  int rows = 25;       // 25, or 50 with the 8x8 font
  bool font8x8 = false;
  bool mono = false;   // modes 0, 2 and 7 show no colour
};

// The text mode that a mode number selects; unknown numbers count as 3.
TextMode TextModeFor(int number);

struct ScreenModel {
  // Character then attribute for every cell, rows of `mode.columns` cells
  // from the top-left; the screen shows the first columns * rows of them.
  // The first kColourMemoryCells are the PC's colour memory.
  std::array<std::uint8_t, 2 * kCellMemoryCells> cells{};
  TextMode mode;
  // The active window, in screen cells (1-based, inclusive).
  int windowLeft = 1, windowTop = 1, windowRight = 80, windowBottom = 25;
  // The cursor, in screen cells (1-based). Always inside the window.
  int cursorColumn = 1, cursorRow = 1;
  // Scan lines of the cursor: 6..7 is the normal underline, 32 hides it.
  int cursorStart = 6, cursorEnd = 7;
  std::uint8_t attribute = 7;        // bits 0-3 foreground, 4-6 background, 7 blink
  std::uint8_t normalAttribute = 7;  // the attribute found at start-up: light grey on black
  // The VGA's blink switch turned off: bit 7 of an attribute then selects
  // the bright backgrounds 8 to 15 and nothing blinks. The cells keep their
  // bytes either way; only what is shown differs.
  bool brightBackgrounds = false;

  std::uint8_t& CharAt(int column, int row) { return cells[2 * Index(column, row)]; }
  std::uint8_t& AttrAt(int column, int row) { return cells[2 * Index(column, row) + 1]; }
  std::uint8_t CharAt(int column, int row) const { return cells[2 * Index(column, row)]; }
  std::uint8_t AttrAt(int column, int row) const { return cells[2 * Index(column, row) + 1]; }
  int Index(int column, int row) const { return (row - 1) * mode.columns + (column - 1); }
  bool CursorHidden() const { return cursorStart >= 32; }
};

// Fills `count` cells of the memory from cell `first` (0-based, in memory
// order) with blanks: a space in `attribute`. The console clears whole
// screens and the whole memory often (every mode set) and a row at every
// scroll, so this stores four cells at a time rather than one.
void BlankCells(ScreenModel& screen, int first, int count, std::uint8_t attribute);
// The same for `count` cells from `cells`, wherever they are kept.
void BlankCells(std::uint8_t* cells, int count, std::uint8_t attribute);

// Every change of the model that a host must show, counted. A host compares
// it with the value it saw last; VideoCells() counts as a change because its
// callers write through the pointer afterwards.
extern std::uint64_t gScreenGeneration;
