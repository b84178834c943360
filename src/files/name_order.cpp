#include "files/name_order.h"

#include <cstdint>

#include "files/host_text.h"
#include "platform/text/utf8.h"

namespace {

// The character at `at` (an undecoded byte as itself above every
// character), and where the next one starts.
char32_t CharacterAt(std::string_view text, std::size_t& at) {
  char32_t unit = 0;
  const std::size_t length = DecodeUtf8At(text, at, unit);
  if (length == 0) {
    unit = kUndecodedByte + static_cast<std::uint8_t>(text[at]);
    ++at;
  } else {
    at += length;
  }
  return unit;
}

char32_t FoldCase(char32_t c) { return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c; }

// -1, 0 or 1 as `a` comes before, with or after `b`, folded or not.
int CompareCharacters(std::string_view a, std::string_view b, bool folded) {
  std::size_t atA = 0, atB = 0;
  while (atA < a.size() && atB < b.size()) {
    char32_t ca = CharacterAt(a, atA), cb = CharacterAt(b, atB);
    if (folded) {
      ca = FoldCase(ca);
      cb = FoldCase(cb);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // Equal up to the end of the shorter one, which goes first: "art" comes before "art1".
  if (atA < a.size()) return 1;
  if (atB < b.size()) return -1;
  return 0;
}

// A character's key bytes: its code point in UTF-8's scheme, whose bytes
// compare as the code points do and of which none is the start of another.
// Valid UTF-8 is its own key, and so is ASCII once folded; an undecoded byte
// takes the form of its code point above every character.
void AppendKeyOfUndecoded(std::uint8_t byte, std::string& key) {
  const char32_t unit = kUndecodedByte + byte;
  key.push_back(static_cast<char>(0xF0 | (unit >> 18)));
  key.push_back(static_cast<char>(0x80 | ((unit >> 12) & 0x3F)));
  key.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
  key.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
}

}  // namespace

// "a.ans" and "A.ANS" tie when folded; the second pass then puts "A.ANS" first, as 'A' is 65 and
// 'a' is 97.
bool ComesBefore(std::string_view a, std::string_view b) {
  if (const int folded = CompareCharacters(a, b, true); folded != 0) return folded < 0;
  if (const int exact = CompareCharacters(a, b, false); exact != 0) return exact < 0;
  return a < b;
}

void MakeSortKey(std::string_view name, std::string& key) {
  key.clear();
  for (std::size_t at = 0; at < name.size();) {
    const auto byte = static_cast<std::uint8_t>(name[at]);
    if (byte < 0x80) {
      key.push_back(static_cast<char>(FoldCase(byte)));
      ++at;
      continue;
    }
    char32_t unit = 0;
    const std::size_t length = DecodeUtf8At(name, at, unit);
    if (length == 0) {
      AppendKeyOfUndecoded(byte, key);
      ++at;
    } else {
      key.append(name.substr(at, length));
      at += length;
    }
  }
}

std::string SortKey(std::string_view name) {
  std::string key;
  MakeSortKey(name, key);
  return key;
}

bool ComesBefore(const KeyedName& a, const KeyedName& b) {
  if (a.key != b.key) return a.key < b.key;
  // Equal but for case, or for how a character was written: rare enough to
  // be decoded again.
  if (const int exact = CompareCharacters(a.name, b.name, false); exact != 0) return exact < 0;
  return a.name < b.name;
}
