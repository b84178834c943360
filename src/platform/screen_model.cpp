#include "platform/screen_model.h"

std::uint64_t gScreenGeneration = 0;

TextMode TextModeFor(int number) {
  const int base = number & 0xFF;
  const int font = number >> 8;
  const bool known = (font == 0 || font == 1) &&
                     (base == 0 || base == 1 || base == 2 || base == 3 || base == 7);
  if (!known) return TextModeFor(3);
  TextMode mode;
  mode.number = number;
  mode.columns = (base == 0 || base == 1) ? 40 : 80;
  mode.font8x8 = font == 1;
  mode.rows = mode.font8x8 ? 50 : 25;
  mode.mono = base == 0 || base == 2 || base == 7;
  return mode;
}
