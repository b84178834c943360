/*
 * Cuts a typed mask into a directory and a name pattern, and tests names against such a pattern.
 * Matching works on code points, so that "?" stands for one character however many bytes it takes
 * in UTF-8.
 */
#include "files/dos_mask.h"

#include <utility>

#include "files/host_text.h"

namespace {

char32_t FoldCase(char32_t c) { return (c >= U'a' && c <= U'z') ? c - U'a' + U'A' : c; }

bool MatchesPart(std::u32string_view pattern, std::u32string_view part) {
  std::size_t at = 0;
  for (char32_t p : pattern) {
    if (p == U'*') return true;
    if (p == U'?') {
      if (at < part.size()) ++at;
      continue;
    }
    if (at >= part.size() || FoldCase(part[at]) != FoldCase(p)) return false;
    ++at;
  }
  return at == part.size();
}

// "a.b.ans" gives "a.b" and "ans"; the point itself goes to neither half, so "a." and "a" split
// alike.
std::pair<std::u32string_view, std::u32string_view> SplitAtLastPoint(std::u32string_view text) {
  const std::size_t point = text.rfind(U'.');
  if (point == std::u32string_view::npos) return {text, {}};
  return {text.substr(0, point), text.substr(point + 1)};
}

}  // namespace

bool MatchesDosMask(std::u32string_view pattern, std::u32string_view name) {
  const auto [patternName, patternExtension] = SplitAtLastPoint(pattern);
  const auto [nameName, nameExtension] = SplitAtLastPoint(name);
  return MatchesPart(patternName, nameName) && MatchesPart(patternExtension, nameExtension);
}

DosMask SplitDosMask(std::string_view mask) {
  std::string text(mask);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  DosMask result;
  const std::size_t slash = text.rfind('/');
  if (slash == std::string::npos) {
    result.pattern = DecodeCp437(text);
    return result;
  }
  // "/x.ans" lists the root: keep its slash.
  result.directory = Cp437ToUtf8(text.substr(0, slash == 0 ? 1 : slash));
  result.pattern = DecodeCp437(std::string_view(text).substr(slash + 1));
  return result;
}
