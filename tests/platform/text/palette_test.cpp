/*
 * Checks how the colour depth is picked from two environment strings, and how an RGB colour
 * becomes the nearest entry of the 256-colour palette.
 */
#include "platform/text/palette.h"

#include <gtest/gtest.h>

namespace {

TEST(PaletteTest, ColourDepthFromTheEnvironment) {
  struct Case {
    const char* term;
    const char* colorterm;
    ColourDepth depth;
  };
  // COLORTERM wins when it names true colour. An empty or unknown value such as "yes" falls back
  // to TERM, and two null pointers give 16 colours.
  const Case cases[] = {
      {"xterm-256color", "truecolor", ColourDepth::TrueColour},
      {"xterm", "24bit", ColourDepth::TrueColour},
      {"xterm-direct", nullptr, ColourDepth::TrueColour},
      {"xterm-256color", nullptr, ColourDepth::Cube256},
      {"tmux-256color", "", ColourDepth::Cube256},
      {"screen", nullptr, ColourDepth::Ansi16},
      {"linux", nullptr, ColourDepth::Ansi16},
      {nullptr, nullptr, ColourDepth::Ansi16},
      {"xterm-256color", "yes", ColourDepth::Cube256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectColourDepth(c.term, c.colorterm), c.depth)
        << (c.term ? c.term : "(no TERM)") << " / " << (c.colorterm ? c.colorterm : "(no COLORTERM)");
  }
}

TEST(PaletteTest, NearestCubeEntries) {
  struct Case {
    Rgb colour;
    int entry;
  };
  // Greys may come from the grey ramp: 0x55 is 85, nearer to grey 88 (entry 240) than to cube
  // level 95. Brown AA5500 takes cube levels 3, 1, 0: 16 + 3 * 36 + 1 * 6 = 130.
  const Case cases[] = {
      {{0, 0, 0}, 16},          {{255, 255, 255}, 231}, {{0x55, 0x55, 0x55}, 240}, {{0xAA, 0xAA, 0xAA}, 248},
      {{0x00, 0x00, 0xAA}, 19}, {{0xFF, 0x55, 0x55}, 203}, {{0xAA, 0x55, 0x00}, 130}, {{8, 8, 8}, 232},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestCubeEntry(c.colour), c.entry) << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
  }
}

}  // namespace
