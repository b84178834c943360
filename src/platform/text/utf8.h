// UTF-8, the host's text, against code points, the screen's CP437 cells and
// the lines the program writes to standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Appends the UTF-8 form of `u`.
void AppendUtf8(std::string& out, char32_t u);

// The length in bytes of a sequence that begins with `lead`: 1 for ASCII, 2
// to 4 for a lead byte, 0 for a byte that begins none (a continuation byte,
// 0xF8 and above). A sequence of that length may still turn out invalid.
std::size_t Utf8SequenceLength(std::uint8_t lead);

// Decodes the character that starts at `text[at]` into `unit` and gives its
// length in bytes; 0 when the bytes there are no valid UTF-8 (a stray or cut
// sequence, an overlong form, a surrogate, a value past U+10FFFF).
std::size_t DecodeUtf8At(std::string_view text, std::size_t at, char32_t& unit);

// The cell shown for a byte or character that has no CP437 glyph.
inline constexpr std::uint8_t kReplacementGlyph = 168;  // an inverted question mark

// Host text (a file name, a path, a system message) as screen cells: ASCII
// as itself, control characters included (the renderer shows them as
// glyphs), other characters as their CP437 glyph, anything else as the
// replacement glyph.
std::string HostTextCells(std::string_view hostText);

// Host text (a file name, an argument, a library's message) as a line on
// standard error may carry it: every control character, C0 and DEL, C1 as a
// byte or in its UTF-8 form, and every byte that is no part of valid UTF-8,
// is written as \xNN, so that outside text cannot move the terminal or set
// its title. Other characters are kept as they are, and text made safe once
// stays the same when made safe again.
std::string PrintableName(std::string_view name);
