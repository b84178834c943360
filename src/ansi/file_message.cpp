#include "ansi/file_message.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/utf8.h"

namespace {

constexpr std::uint8_t kBoxAttribute = 0x4F;  // white on red
// Double-line frame in CP437.
constexpr std::uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC;
constexpr std::uint8_t kHorizontal = 0xCD, kVertical = 0xBA;
constexpr int kFrameAndPadding = 4;  // frame and one blank on each side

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
  ShowFileMessage(HostTextCells(text));
}
