// The glyphs of code page 437 as Unicode, so that the picture sources can be
// written and read as UTF-8 text. (Named apart from platform/cp437.h, whose
// functions of the same names return other types: one program holds both.)
#pragma once

#include <cstdint>
#include <optional>

// The Unicode code point that shows CP437 byte `c` (0-31 and 127 as their
// graphic glyphs: smileys, arrows, the house).
char32_t PictureCp437ToUnicode(std::uint8_t c);

// The CP437 byte that shows `u`, if there is one.
std::optional<std::uint8_t> PictureUnicodeToCp437(char32_t u);
