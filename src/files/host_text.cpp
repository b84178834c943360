/*
 * Turns host-name bytes and CP437 text into code points, and re-encodes the latter as UTF-8 to
 * make host paths.
 */
#include "files/host_text.h"

#include <cstdint>

#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

bool IsUndecodedByte(char32_t unit) { return unit >= kUndecodedByte && unit <= kUndecodedByte + 0xFF; }

std::u32string DecodeUtf8(std::string_view bytes) {
  std::u32string units;
  DecodeUtf8(bytes, units);
  return units;
}

void DecodeUtf8(std::string_view bytes, std::u32string& units) {
  units.clear();
  units.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t unit = 0;
    const std::size_t length = DecodeUtf8At(bytes, at, unit);
    if (length == 0) {
      // Length 0 means nothing decoded here, so one byte is taken alone and the loop still
      // advances: 0xFF becomes 0x10FFFF.
      units.push_back(kUndecodedByte + static_cast<std::uint8_t>(bytes[at]));
      ++at;
    } else {
      units.push_back(unit);
      at += length;
    }
  }
}

std::u32string DecodeCp437(std::string_view text) {
  std::u32string units;
  units.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the ASCII test without
    // this cast.
    const auto byte = static_cast<std::uint8_t>(ch);
    units.push_back(byte < 0x80 ? char32_t{byte} : Cp437ToUnicode(byte));
  }
  return units;
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : DecodeCp437(text)) AppendUtf8(out, c);
  return out;
}
