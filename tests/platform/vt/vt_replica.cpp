/*
 * Turns a stream of terminal bytes into a grid of cells that tests can read back. Apply walks the
 * bytes once, giving characters to Put and bracket sequences to Sequence, which passes colour
 * changes on to Sgr. They share the cursor and the current colours, so order matters: a glyph
 * takes the place and colours set before it. Input that is not known ends the walk through Fail,
 * and what was applied before it stays in the grid. State carries over from one Apply to the next,
 * but a sequence or character cut between two calls is an error.
 */
#include "vt_replica.h"

#include <algorithm>
#include <charconv>

#include "platform/text/utf8.h"

std::string Utf8(char32_t u) {
  std::string out;
  AppendUtf8(out, u);
  return out;
}

VtReplica::VtReplica(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      cells_(static_cast<std::size_t>(columns * rows)),
      doubleWidth_(static_cast<std::size_t>(rows), false) {}

// Returns false so that callers can return its result directly; the first reason is kept and later
// ones are dropped.
bool VtReplica::Fail(std::string reason) {
  if (error_.empty()) error_ = std::move(reason);
  return false;
}

std::string VtReplica::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= RowEnd(row); ++column) text += Utf8(At(column, row).glyph);
  return text;
}

void VtReplica::Put(char32_t glyph) {
  // Moving up or down keeps the column, so the cursor may stand past the end of a double-width
  // row: column 60 of 80 becomes 40 here.
  cursorColumn = std::min(cursorColumn, RowEnd(cursorRow));
  ReplicaCell& cell = cells_[(cursorRow - 1) * columns_ + cursorColumn - 1];
  cell = {glyph, foreground_, background_};
  ++glyphsWritten;
  if (cursorColumn < RowEnd(cursorRow)) ++cursorColumn;  // autowrap is off
}

bool VtReplica::Apply(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<std::uint8_t>(bytes[i]);
    // Tested ahead of the general ESC branch, which would refuse anything but a bracket.
    if (c == 0x1B && i + 2 < bytes.size() && bytes[i + 1] == '#' && bytes[i + 2] == '6') {
      // The row's positions past its half are lost, as on xterm.
      doubleWidth_[cursorRow - 1] = true;
      for (int column = columns_ / 2 + 1; column <= columns_; ++column) {
        cells_[(cursorRow - 1) * columns_ + column - 1] = {U' ', ReplicaCell::kDefault, background_};
      }
      cursorColumn = std::min(cursorColumn, RowEnd(cursorRow));
      i += 3;
    } else if (c == 0x1B) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return Fail("ESC not followed by [ at " + std::to_string(i));
      std::size_t end = i + 2;
      // Stops at the first byte outside 0x20 to 0x3F, the final one: ESC [ 2;5H gives the
      // parameters 2;5 and the final H.
      while (end < bytes.size() && static_cast<std::uint8_t>(bytes[end]) >= 0x20 &&
             static_cast<std::uint8_t>(bytes[end]) < 0x40) {
        ++end;
      }
      if (end >= bytes.size()) return Fail("cut-off sequence");
      if (!Sequence(bytes.substr(i + 2, end - i - 2), bytes[end])) return false;
      i = end + 1;
    } else if (c == '\r') {
      cursorColumn = 1;
      ++i;
    } else if (c == '\n') {
      if (cursorRow >= rows_) return Fail("line feed would scroll");
      ++cursorRow;
      ++i;
    } else if (c == '\b') {
      if (cursorColumn > 1) --cursorColumn;
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      return Fail("raw control byte " + std::to_string(c) + " at " + std::to_string(i));
    } else if (c < 0x80) {
      Put(c);
      ++i;
    } else {
      int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
      if (length == 0 || i + length > bytes.size()) return Fail("bad UTF-8 at " + std::to_string(i));
      // The mask keeps the lead byte's payload: for three bytes it is 0x0F, so E2 98 BA becomes
      // U+263A.
      char32_t u = c & (0x7F >> length);
      for (int k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(bytes[i + k]);
        if ((next & 0xC0) != 0x80) return Fail("bad UTF-8 at " + std::to_string(i));
        u = (u << 6) | (next & 0x3F);
      }
      if (u >= 0x80 && u < 0xA0) return Fail("C1 control character");
      Put(u);
      i += length;
    }
  }
  return true;
}

namespace {
// A left-out number becomes -1, so each caller can choose its own default: "5;;7" gives 5, -1, 7,
// and an empty text gives a single -1.
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find(';', at);
    if (end == std::string_view::npos) end = text.size();
    int value = -1;
    if (end > at) std::from_chars(text.data() + at, text.data() + end, value);
    numbers.push_back(value);
    at = end + 1;
  }
  return numbers;
}
}  // namespace

bool VtReplica::Sequence(std::string_view parameters, char final) {
  // This and the cursor shape come before the check for digits, which would refuse their question
  // mark and space.
  if (parameters == "?25" && (final == 'h' || final == 'l')) {
    cursorVisible = final == 'h';
    return true;
  }
  if (final == 'q' && !parameters.empty() && parameters.back() == ' ') {
    cursorShape = std::stoi(std::string(parameters));
    return true;
  }
  if (final == 'm') return Sgr(parameters);
  if (parameters.find_first_not_of("0123456789;") != std::string_view::npos) {
    return Fail("unknown sequence parameters '" + std::string(parameters) + "'");
  }
  const std::vector<int> n = Numbers(parameters);
  // A left-out number counts as 1 here, so a J without a parameter is refused below.
  const int first = n.empty() || n[0] < 0 ? 1 : n[0];
  switch (final) {
    case 'H': {
      const int row = first;
      const int column = n.size() > 1 && n[1] > 0 ? n[1] : 1;
      // The row is tested first because RowEnd uses it as an index.
      if (row > rows_ || column > RowEnd(row)) return Fail("cursor placed outside");
      cursorRow = row;
      cursorColumn = column;
      return true;
    }
    case 'A':
      cursorRow = std::max(1, cursorRow - first);
      return true;
    case 'B':
      cursorRow = std::min(rows_, cursorRow + first);
      return true;
    case 'C':
      cursorColumn = std::min(RowEnd(cursorRow), cursorColumn + first);
      return true;
    case 'D':
      cursorColumn = std::max(1, cursorColumn - first);
      return true;
    case 'J':
      if (first != 2) return Fail("only whole-screen erase is expected");
      for (ReplicaCell& cell : cells_) cell = {U' ', ReplicaCell::kDefault, background_};
      doubleWidth_.assign(doubleWidth_.size(), false);
      return true;
    default:
      return Fail(std::string("unknown final '") + final + "'");
  }
}

bool VtReplica::Sgr(std::string_view parameters) {
  ++colourChanges;
  const std::vector<int> n = Numbers(parameters);
  // Extended colours move i past their own numbers, so "0;38;5;12;44" resets, sets foreground 12
  // and then background 4.
  for (std::size_t i = 0; i < n.size(); ++i) {
    const int p = n[i] < 0 ? 0 : n[i];
    if (p == 0) {
      foreground_ = background_ = ReplicaCell::kDefault;
    } else if ((p == 38 || p == 48) && i + 1 < n.size()) {
      std::uint32_t colour;
      if (n[i + 1] == 2 && i + 4 < n.size()) {
        colour = (std::uint32_t(n[i + 2]) << 16) | (std::uint32_t(n[i + 3]) << 8) | std::uint32_t(n[i + 4]);
        i += 4;
      } else if (n[i + 1] == 5 && i + 2 < n.size()) {
        colour = std::uint32_t(n[i + 2]);
        i += 2;
      } else {
        return Fail("bad extended colour");
      }
      (p == 38 ? foreground_ : background_) = colour;
    } else if (p >= 30 && p <= 37) {
      foreground_ = p - 30;
    } else if (p >= 90 && p <= 97) {
      foreground_ = p - 90 + 8;
    } else if (p >= 40 && p <= 47) {
      background_ = p - 40;
    } else if (p >= 100 && p <= 107) {
      background_ = p - 100 + 8;
    } else {
      return Fail("unknown SGR " + std::to_string(p));
    }
  }
  return true;
}
