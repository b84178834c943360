#include "ansi/file_message.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"

namespace {

constexpr std::uint8_t kBoxAttribute = 0x4F;  // white on red
// Double-line frame in CP437.
constexpr std::uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC;
constexpr std::uint8_t kHorizontal = 0xCD, kVertical = 0xBA;
constexpr int kFrameAndPadding = 4;  // frame and one blank on each side

constexpr std::uint8_t kReplacementGlyph = 168;  // an inverted question mark

// The length of the UTF-8 sequence at `text[at]` and its code point, or 0
// when the bytes there are no valid sequence (overlong forms and surrogates
// included).
std::size_t DecodeOne(std::string_view text, std::size_t at, char32_t& unit) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, unit = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, unit = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, unit = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    unit = (unit << 6) | (next & 0x3F);
  }
  if (unit < least || unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF)) return 0;
  return length;
}

// Host text (a file name, a system message) as screen cells, as the file
// lists show names: ASCII as itself, control characters included, other
// characters as their CP437 glyph, and what has none as a replacement.
std::string HostTextAsCells(std::string_view text) {
  std::string cells;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (byte < 0x80) {
      cells.push_back(static_cast<char>(byte));
      ++at;
      continue;
    }
    char32_t unit = 0;
    const std::size_t length = DecodeOne(text, at, unit);
    const int code = length > 0 ? UnicodeToCp437(unit) : -1;
    cells.push_back(static_cast<char>(code >= 0 ? code : kReplacementGlyph));
    at += length > 0 ? length : 1;
  }
  return cells;
}

}  // namespace

void ShowFileMessage(std::string_view text) {
  const int columns = ScreenColumns();
  const int rows = ScreenRows();
  const int room = std::max(0, columns - kFrameAndPadding);
  if (static_cast<int>(text.size()) > room) text = text.substr(0, room);
  const int width = static_cast<int>(text.size()) + kFrameAndPadding;
  const int left = (columns - width) / 2;  // 0-based column of the frame
  const int top = std::max(0, rows / 2 - 2);  // 0-based row of the frame
  constexpr int kHeight = 3;

  // The box is written straight into the cell memory: the text never passes
  // through the console's control characters, and the cursor and the
  // current attribute stay as the interrupted code left them.
  std::uint8_t* cells = VideoCells();
  std::vector<std::uint8_t> saved;
  saved.reserve(2 * width * kHeight);
  for (int row = top; row < top + kHeight; ++row) {
    const std::uint8_t* from = cells + 2 * (row * columns + left);
    saved.insert(saved.end(), from, from + 2 * width);
  }

  auto put = [&](int row, int column, std::uint8_t c) {
    std::uint8_t* cell = cells + 2 * ((top + row) * columns + left + column);
    cell[0] = c;
    cell[1] = kBoxAttribute;
  };
  for (int column = 0; column < width; ++column) {
    put(0, column, kHorizontal);
    put(1, column, ' ');
    put(2, column, kHorizontal);
  }
  put(0, 0, kTopLeft);
  put(0, width - 1, kTopRight);
  put(1, 0, kVertical);
  put(1, width - 1, kVertical);
  put(2, 0, kBottomLeft);
  put(2, width - 1, kBottomRight);
  for (std::size_t i = 0; i < text.size(); ++i) put(1, 2 + static_cast<int>(i), static_cast<std::uint8_t>(text[i]));

  DelayMs(static_cast<unsigned>(kFileMessageTime.count()));

  cells = VideoCells();
  for (int row = top, i = 0; row < top + kHeight; ++row, ++i) {
    std::memcpy(cells + 2 * (row * columns + left), saved.data() + 2 * width * i, 2 * width);
  }
}

void ShowFileError(std::string_view action, std::string_view path, int error) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::string text(action);
  text += ' ';
  text += name;
  text += ": ";
  text += std::strerror(error);
  ShowFileMessage(HostTextAsCells(text));
}
