/*
 * Turns PC colour numbers into the text a terminal needs to show them. The depth that
 * DetectColourDepth gives decides both the form of TerminalColour's packed value and how
 * AppendColourParameters reads it back, so the two must be given the same depth. On the way, a
 * colour may be reduced to grey for a mono mode and then matched to the nearest entry the terminal
 * has. Only constant tables are shared between the functions.
 */
#include "platform/text/palette.h"

#include <array>
#include <cstdlib>
#include <utility>
#include <string_view>

namespace {

constexpr std::array<Rgb, 16> kVga = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// The PC numbers its colours blue-green-red, ANSI red-green-blue.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The squared distance is enough because it is only compared, and its largest value, 3 * 255 * 255
// = 195075, fits an int.
int Distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// Gives an index into kCubeLevels, not the level itself. A tie keeps the lower level: 115 is 20
// away from both 95 and 135 and gives index 1.
int NearestLevel(int value) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - value) < std::abs(kCubeLevels[best] - value)) best = i;
  }
  return best;
}

// The sixteen-colour terminal's nearest of black, dark grey, grey and white.
int AnsiGrey(std::uint8_t level) {
  // Each pair is a grey level and its ANSI number, which is why 85 goes with 8 and 170 with 7.
  constexpr std::pair<int, int> kGreys[] = {{0, 0}, {85, 8}, {170, 7}, {255, 15}};
  int best = 0;
  for (int i = 1; i < 4; ++i) {
    if (std::abs(kGreys[i].first - level) < std::abs(kGreys[best].first - level)) best = i;
  }
  return kGreys[best].second;
}

// Digits without the allocation of std::to_string: a full frame appends
// thousands of these.
void AppendNumber(std::string& out, std::uint32_t n) {
  // Ten digits hold the largest 32-bit value, 4294967295. They are produced lowest first and
  // appended in reverse.
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) out += digits[--count];
}

bool Contains(const char* text, std::string_view part) {
  return text && std::string_view(text).find(part) != std::string_view::npos;
}

bool EndsWith(const char* text, std::string_view end) {
  if (!text) return false;
  const std::string_view t(text);
  return t.size() >= end.size() && t.substr(t.size() - end.size()) == end;
}

}  // namespace

Rgb VgaColour(int index) { return kVga[index & 15]; }

Rgb GreyOf(int index) {
  const Rgb c = VgaColour(index);
  // The weights add up to 100 and the 50 rounds to nearest, so white gives exactly 255 and the
  // result fits a byte. Brown (170, 85, 0) gives 10165 / 100 = 101.
  const int level = (30 * c.r + 59 * c.g + 11 * c.b + 50) / 100;
  const auto grey = static_cast<std::uint8_t>(level);
  return {grey, grey, grey};
}

int NearestCubeEntry(Rgb c) {
  const int ri = NearestLevel(c.r), gi = NearestLevel(c.g), bi = NearestLevel(c.b);
  const Rgb cube{static_cast<std::uint8_t>(kCubeLevels[ri]), static_cast<std::uint8_t>(kCubeLevels[gi]),
                 static_cast<std::uint8_t>(kCubeLevels[bi])};
  // Brown (170, 85, 0) has the level indices 3, 1 and 0, so its entry is 16 + 108 + 6 = 130.
  int best = 16 + 36 * ri + 6 * gi + bi;
  int bestDistance = Distance(c, cube);
  for (int i = 0; i < 24; ++i) {
    const auto level = static_cast<std::uint8_t>(8 + 10 * i);
    const int d = Distance(c, {level, level, level});
    // A grey must be strictly nearer to replace the cube entry. For (85, 85, 85) the cube's 95s
    // are at distance 300 but grey 88 is at 27, so the result is 240.
    if (d < bestDistance) {
      bestDistance = d;
      best = 232 + i;
    }
  }
  return best;
}

ColourDepth DetectColourDepth(const char* term, const char* colorterm) {
  // Tested before the 256-colour case, so COLORTERM wins over a TERM that contains "256color".
  if (Contains(colorterm, "truecolor") || Contains(colorterm, "24bit") || EndsWith(term, "-direct")) {
    return ColourDepth::TrueColour;
  }
  if (Contains(term, "256color")) return ColourDepth::Cube256;
  return ColourDepth::Ansi16;
}

std::uint32_t TerminalColour(int index, bool mono, ColourDepth depth) {
  index &= 15;
  const Rgb c = mono ? GreyOf(index) : VgaColour(index);
  switch (depth) {
    case ColourDepth::TrueColour:
      return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    case ColourDepth::Cube256:
      return static_cast<std::uint32_t>(NearestCubeEntry(c));
    case ColourDepth::Ansi16:
      break;
  }
  if (mono) return static_cast<std::uint32_t>(AnsiGrey(c.r));
  // Bit 3 is brightness in both numberings, so only the low three bits are remapped: bright blue,
  // 9, becomes 8 + 4 = 12.
  return static_cast<std::uint32_t>((index & 8) + kAnsiOfPc[index & 7]);
}

void AppendColourParameters(std::string& out, std::uint32_t colour, bool background, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::TrueColour:
      out += background ? "48;2;" : "38;2;";
      AppendNumber(out, (colour >> 16) & 0xFF);
      out += ';';
      AppendNumber(out, (colour >> 8) & 0xFF);
      out += ';';
      AppendNumber(out, colour & 0xFF);
      return;
    case ColourDepth::Cube256:
      out += background ? "48;5;" : "38;5;";
      AppendNumber(out, colour);
      return;
    case ColourDepth::Ansi16:
      // Colours 0 to 7 use 30 to 37 and 40 to 47, the bright ones 90 to 97 and 100 to 107: colour
      // 12 is "94" as foreground and "104" as background.
      if (colour < 8) {
        out += background ? '4' : '3';
        out += static_cast<char>('0' + colour);
      } else {
        out += background ? "10" : "9";
        out += static_cast<char>('0' + (colour - 8));
      }
      return;
  }
}
