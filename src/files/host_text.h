// Host names are UTF-8 (or any bytes); the screen and the keyboard speak
// code page 437. These convert between the two by way of code points.
#pragma once

#include <string>
#include <string_view>

// A byte that is no part of valid UTF-8 decodes to this base plus the byte,
// so that it stays itself: it matches only itself and shows as a
// replacement glyph.
inline constexpr char32_t kUndecodedByte = 0x10FF00;

bool IsUndecodedByte(char32_t unit);

// The characters of a host name; overlong forms, surrogates and values past
// U+10FFFF count as undecoded bytes.
std::u32string DecodeUtf8(std::string_view bytes);
// The same into `units`, reusing its storage.
void DecodeUtf8(std::string_view bytes, std::u32string& units);

// The characters of CP437 text (typed text, masks): bytes 0-127 are ASCII,
// 128-255 their CP437 characters.
std::u32string DecodeCp437(std::string_view text);

// CP437 text as UTF-8, for host paths.
std::string Cp437ToUtf8(std::string_view text);
