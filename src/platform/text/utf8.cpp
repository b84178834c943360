/*
 * Converts between code points and UTF-8, and makes host text fit for screen cells or for a line
 * of output. HostTextCells and PrintableName both walk their text with DecodeUtf8At. A length of 0
 * from it means invalid bytes, and both then move on by one byte, so the walk always ends.
 */
#include "platform/text/utf8.h"

#include <cstdio>

#include "platform/text/cp437.h"

// Each continuation byte carries six bits, and the lead byte takes the rest: U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (u >> 18)));
    out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

std::size_t Utf8SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

std::size_t DecodeUtf8At(std::string_view text, std::size_t at, char32_t& unit) {
  // `at` must lie inside the text, since the lead byte is read before any length check.
  const auto lead = static_cast<std::uint8_t>(text[at]);
  const std::size_t length = Utf8SequenceLength(lead);
  if (length <= 1) {
    // A stray continuation byte also ends here, with length 0 and `unit` set to the byte itself.
    // `unit` is written on failure too, so callers must go by the length.
    unit = lead;
    return length;
  }
  // The lead byte keeps 7 - length bits of the value; the least value that
  // needs this length tells an overlong form.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  unit = lead & (0x7Fu >> length);
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    unit = (unit << 6) | (next & 0x3F);
  }
  // C0 80 decodes to 0, below the 0x80 that two bytes need, and is refused as overlong.
  if (unit < kLeast[length] || unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF)) return 0;
  return length;
}

std::string HostTextCells(std::string_view hostText) {
  std::string cells;
  cells.reserve(hostText.size());
  for (std::size_t at = 0; at < hostText.size();) {
    char32_t unit = 0;
    const std::size_t length = DecodeUtf8At(hostText, at, unit);
    if (length == 0) {
      cells.push_back(static_cast<char>(kReplacementGlyph));
      // Each byte of a cut sequence gets its own replacement glyph: E2 82 at the end of the text
      // gives two.
      ++at;
      continue;
    }
    at += length;
    const int glyph = unit < 0x80 ? static_cast<int>(unit) : UnicodeToCp437(unit);
    cells.push_back(static_cast<char>(glyph >= 0 ? glyph : kReplacementGlyph));
  }
  return cells;
}

std::string PrintableName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    char32_t unit = 0;
    const std::size_t length = DecodeUtf8At(name, at, unit);
    // A C1 control in its two-byte form decodes properly and is caught by value. C2 9B gives 0x9B,
    // so C2 is escaped first, and 9B, now a stray byte, on the next pass.
    const bool control = unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit < 0xA0);
    if (length == 0 || control) {
      // One byte at a time: the bytes after a bad lead are looked at afresh.
      char escaped[5];
      // Four characters and the terminating null fill the buffer exactly. Going through unsigned
      // char keeps a byte above 7F from being sign-extended to more digits.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(name[at])));
      out += escaped;
      ++at;
      continue;
    }
    out.append(name.substr(at, length));
    at += length;
  }
  return out;
}
