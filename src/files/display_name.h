// How a host name looks on the CP437 screen. Each character of the name
// becomes one cell: ASCII as itself (control characters, ESC among them,
// as their CP437 glyphs, since the cell holds the byte and the renderer
// draws it), other characters as their CP437 glyph where there is one, and
// characters without one and bytes that are not UTF-8 as the replacement
// glyph. Nothing of the name reaches the terminal as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::uint8_t kReplacementGlyph = 168;  // an inverted question mark
inline constexpr std::size_t kPickerNameColumns = 12;

// The cells of a host name (or path), one a character.
std::string HostTextCells(std::string_view hostText);

// The name as the picker shows it, at most 12 cells. A longer name keeps
// its extension of up to four characters and as much of its start as fits,
// with a "~" where it was cut ("my long piece.ANS" -> "my long~.ANS");
// without such an extension it keeps its first 10 characters, a "~" and its
// last character ("averyveryverylongname" -> "averyveryv~e").
std::string PickerDisplayName(std::string_view hostName);

// Cells cut to `width` by dropping their start behind a "..." mark, for a
// directory whose end says the most.
std::string KeepEndOfCells(std::string_view cells, std::size_t width);
