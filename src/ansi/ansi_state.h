// The interpreter's memory for the display of one file.
#pragma once

#include <cstdint>
#include <string>

struct AnsiState {
  int AttrFlag = 0;            // the last attribute number: 1 bright, 5 blink, else neither
  int ForeCode = 30;           // the remembered foreground code (black, not 37)
  int BackCode = 40;           // the remembered background code
  std::uint8_t SavedColumn = 1, SavedRow = 1;
  std::uint32_t PrintCount = 0;  // ordinary items printed so far
  std::uint16_t PrintDelay = 0;  // milliseconds waited before every second printed item
  std::string MusicText;         // at most 255 characters
  bool PlayTunes = true;         // false: music texts are read and skipped (a picture is being made)
};
