#include "files/display_name.h"

namespace {

constexpr std::size_t kLongestKeptExtension = 4;

}  // namespace

std::string PickerDisplayName(std::string_view hostName) {
  const std::string cells = HostTextCells(hostName);
  if (cells.size() <= kPickerNameColumns) return cells;
  std::string tail(1, cells.back());
  const std::size_t point = cells.rfind('.');
  if (point != std::string::npos && point > 0 && cells.size() - point - 1 >= 1 &&
      cells.size() - point - 1 <= kLongestKeptExtension) {
    tail = cells.substr(point);
  }
  return cells.substr(0, kPickerNameColumns - 1 - tail.size()) + "~" + tail;
}

std::string KeepEndOfCells(std::string_view cells, std::size_t width) {
  constexpr std::string_view kMark = "...";
  if (cells.size() <= width) return std::string(cells);
  if (width <= kMark.size()) return std::string(cells.substr(cells.size() - width));
  return std::string(kMark) + std::string(cells.substr(cells.size() - (width - kMark.size())));
}
