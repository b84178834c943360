#include "ansi/file_message.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine/console.h"
#include "platform/machine/open_for_reading.h"
#include "platform/text/utf8.h"

namespace {

constexpr std::uint8_t kBoxAttribute = 0x4F;  // white on red
// Double-line frame in CP437.
constexpr std::uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC;
constexpr std::uint8_t kHorizontal = 0xCD, kVertical = 0xBA;
constexpr int kFrameAndPadding = 4;  // frame and one blank on each side
constexpr std::string_view kCut = "...";
// What a name keeps of itself beside a reason that cannot be shown whole:
// eight characters, a point and three.
constexpr std::size_t kNameKept = 12;

// The cells of text that the box can hold on this screen.
std::size_t TextRoom() { return static_cast<std::size_t>(std::max(0, ScreenColumns() - kFrameAndPadding)); }

// `cells` in at most `room` cells, with "..." where the rest was left out:
// the end of a message, the middle of a name.
std::string CutEnd(std::string_view cells, std::size_t room) {
  if (cells.size() <= room) return std::string(cells);
  if (room < kCut.size()) return std::string(cells.substr(0, room));
  return std::string(cells.substr(0, room - kCut.size())) + std::string(kCut);
}
std::string CutMiddle(std::string_view cells, std::size_t room) {
  if (cells.size() <= room) return std::string(cells);
  // Without room for a letter on each side the name is only the mark; the
  // message is then cut at its end as well.
  if (room < kCut.size() + 2) return std::string(kCut);
  const std::size_t kept = room - kCut.size();
  const std::size_t tail = kept / 2;
  return std::string(cells.substr(0, kept - tail)) + std::string(kCut) + std::string(cells.substr(cells.size() - tail));
}

}  // namespace

void ShowFileMessage(std::string_view message) {
  const int columns = ScreenColumns();
  const int rows = ScreenRows();
  const std::string text = CutEnd(message, TextRoom());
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
  ShowFileError(action, path, OpenErrorText(error));
}

void ShowFileError(std::string_view action, std::string_view path, std::string_view reason) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::string before = HostTextCells(std::string(action) + ' ');
  const std::string after = HostTextCells(": " + std::string(reason));
  const std::string nameCells = HostTextCells(name);
  const std::size_t room = TextRoom();
  std::size_t nameRoom = room > before.size() + after.size() ? room - before.size() - after.size() : 0;
  // A reason too long to stay whole beside even the mark (a library's, say)
  // is cut at its end instead, and the name keeps as much as a DOS name.
  if (before.size() + kCut.size() + after.size() > room) nameRoom = std::min(nameCells.size(), kNameKept);
  ShowFileMessage(before + CutMiddle(nameCells, nameRoom) + after);
}
