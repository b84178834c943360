/*
 * Turns a mode number into a text mode's size and traits, and blanks runs of two-byte cells,
 * character then attribute.
 */
#include "platform/screen_model.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

std::uint64_t gScreenGeneration = 0;

TextMode TextModeFor(int number) {
  // The low byte picks the mode, the bits above it the font: 0x0103 gives 80 columns by 50 rows.
  const int base = number & 0xFF;
  const int font = number >> 8;
  const bool known = (font == 0 || font == 1) &&
                     (base == 0 || base == 1 || base == 2 || base == 3 || base == 7);
  // Mode 3 is itself known, so the recursion ends there.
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
  start[0] = ' ';
  start[1] = attribute;
  // The blanks already made are copied after themselves, doubling each time.
  const std::size_t total = 2 * static_cast<std::size_t>(count);
  for (std::size_t done = 2; done < total;) {
    // No step exceeds what is done, so memcpy's ranges cannot overlap; three cells fill as 2, 4,
    // then 6 bytes.
    const std::size_t step = std::min(done, total - done);
    std::memcpy(start + done, start, step);
    done += step;
  }
}
