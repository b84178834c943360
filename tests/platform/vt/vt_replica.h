// A small terminal for tests: it applies what the renderer wrote to a grid
// of cells and refuses anything outside the renderer's vocabulary, so a
// byte that slipped through from a cell shows up as an error. Rows of
// double width (ESC # 6) behave as xterm's: half as many positions, each
// shown two columns wide, addressed by position; a whole-screen erase
// makes every row single-width again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ReplicaCell {
  char32_t glyph = U' ';
  // The colours as the renderer packs them; kDefault is the terminal's own.
  std::uint32_t foreground = kDefault, background = kDefault;
  static constexpr std::uint32_t kDefault = 0xFFFFFFFE;
  friend bool operator==(const ReplicaCell&, const ReplicaCell&) = default;
};

class VtReplica {
 public:
  // Colours are kept as the renderer packs them: 38;2 and 48;2 as 0xRRGGBB,
  // 38;5 and 48;5 as the palette number, 30-37 and 90-97 as 0-15.
  VtReplica(int columns, int rows);

  // Applies the bytes; returns false, with the reason in error(), on the
  // first byte or sequence it does not know.
  bool Apply(std::string_view bytes);
  const std::string& error() const { return error_; }

  // A row's cell by position: on a double-width row, the positions up to
  // half the width.
  const ReplicaCell& At(int column, int row) const { return cells_[(row - 1) * columns_ + column - 1]; }
  bool DoubleWidth(int row) const { return doubleWidth_[row - 1]; }
  // A row's glyphs as UTF-8.
  std::string RowText(int row) const;
  int cursorColumn = 1, cursorRow = 1;
  bool cursorVisible = true;
  int cursorShape = 0;
  int glyphsWritten = 0;
  int colourChanges = 0;
  bool operator==(const VtReplica& other) const { return cells_ == other.cells_; }

 private:
  bool Fail(std::string reason);
  bool Sequence(std::string_view parameters, char final);
  bool Sgr(std::string_view parameters);
  void Put(char32_t glyph);
  int RowEnd(int row) const { return doubleWidth_[row - 1] ? columns_ / 2 : columns_; }

  int columns_, rows_;
  std::vector<ReplicaCell> cells_;
  std::vector<bool> doubleWidth_;
  std::uint32_t foreground_ = ReplicaCell::kDefault, background_ = ReplicaCell::kDefault;
  std::string error_;
};

std::string Utf8(char32_t u);
