// The sixteen colours of the VGA text screen, and how each kind of terminal
// is told to show them: exactly in truecolor, as the nearest entry of the
// 256-colour cube, or as the sixteen ANSI colours.
#pragma once

#include <cstdint>
#include <string>

enum class ColourDepth { Ansi16, Cube256, TrueColour };

struct Rgb {
  std::uint8_t r, g, b;
  friend bool operator==(Rgb, Rgb) = default;
};

// Colour `index` (0 to 15) of the VGA palette.
Rgb VgaColour(int index);
// The grey that the VGA's grey-scale summing makes of colour `index`, as in
// the monochrome modes.
Rgb GreyOf(int index);
// The entry of the 6x6x6 cube or the grey ramp (16 to 255) nearest to `c`;
// the first sixteen entries are left out since each terminal has its own.
int NearestCubeEntry(Rgb c);

// What the terminal shows for these environment values: COLORTERM
// "truecolor" or "24bit" (or a TERM ending in "-direct") gives truecolor, a
// TERM with "256color" the cube, anything else the sixteen colours.
ColourDepth DetectColourDepth(const char* term, const char* colorterm);

// A PC colour as the terminal is told it, packed for comparing: 0xRRGGBB in
// truecolor, the palette number otherwise.
std::uint32_t TerminalColour(int index, bool mono, ColourDepth depth);
// Appends the SGR parameters ("38;2;r;g;b", "48;5;n", "34", ...) that set
// this terminal colour as foreground or background.
void AppendColourParameters(std::string& out, std::uint32_t colour, bool background, ColourDepth depth);
