/*
 * Derives a text mode's size and properties from its number, and fills cell memory with blanks.
 * The mode is returned, not applied, and the fill does not touch gScreenGeneration.
 */
#include "platform/text/screen_model.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

std::uint64_t gScreenGeneration = 0;

TextMode TextModeFor(int number) {
  const int base = number & 0xFF;
  const int font = number >> 8;
  // The high part selects the font and the low byte the mode: 259 is 256 + 3, so 80 columns by 50
  // rows. A negative number has a negative font part and is refused.
  const bool known = (font == 0 || font == 1) &&
                     (base == 0 || base == 1 || base == 2 || base == 3 || base == 7);
  // Recurses only once, since 3 is itself known.
  if (!known) return TextModeFor(3);
  TextMode mode;
  mode.number = number;
  mode.columns = (base == 0 || base == 1) ? 40 : 80;
  mode.font8x8 = font == 1;
  mode.rows = mode.font8x8 ? 50 : 25;
  mode.mono = base == 0 || base == 2 || base == 7;
  return mode;
}

void BlankCells(ScreenModel& screen, int first, int count, std::uint8_t attribute) {
  if (count <= 0) return;
  BlankCells(&screen.cells[2 * static_cast<std::size_t>(first)], count, attribute);
}

void BlankCells(std::uint8_t* start, int count, std::uint8_t attribute) {
  if (count <= 0) return;
  // Eight blanks at a time: a row is ten stores, the whole memory a few
  // thousand, with no call for either.
  std::uint8_t eight[16];
  for (std::size_t i = 0; i < sizeof eight; i += 2) {
    eight[i] = ' ';
    eight[i + 1] = attribute;
  }
  const std::size_t total = 2 * static_cast<std::size_t>(count);
  std::size_t done = 0;
  for (; done + sizeof eight <= total; done += sizeof eight) std::memcpy(start + done, eight, sizeof eight);
  // Stores the cells left over when the count is no multiple of eight: 13 cells take one block and
  // five single stores.
  for (; done < total; done += 2) {
    start[done] = ' ';
    start[done + 1] = attribute;
  }
}
