// The picker's names made the plain way: strings for every part and form,
// and a map from each look to its count. The list's own code makes the same
// names with less work; tests hold the two side by side.
#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/display_name.h"

namespace reference {

inline constexpr std::size_t kLongestKeptExtension = 4;
// Names that look alike first try this many characters of their end, then
// more, then fewer: three say most ("_01", "pt2", "fog") in little room.
inline constexpr std::size_t kFirstEndTried = 3;

// A name's cells cut in two: the extension kept when it is shortened (with
// its point; empty when there is none of up to four characters) and the
// stem before it.
struct NameParts {
  std::string cells;
  std::string stem;
  std::string extension;
  bool whole = true;  // short enough to be shown as it is
};

inline NameParts SplitName(std::string_view hostName) {
  NameParts parts;
  parts.cells = HostTextCells(hostName);
  parts.whole = parts.cells.size() <= kPickerNameColumns;
  const std::size_t point = parts.cells.rfind('.');
  const std::size_t extension = point == std::string::npos ? 0 : parts.cells.size() - point - 1;
  if (point != std::string::npos && point > 0 && extension >= 1 && extension <= kLongestKeptExtension) {
    parts.stem = parts.cells.substr(0, point);
    parts.extension = parts.cells.substr(point);
  } else {
    parts.stem = parts.cells;
  }
  return parts;
}

// Room for the stem's start and end around the "~".
inline std::size_t StemRoom(const NameParts& parts) { return kPickerNameColumns - 1 - parts.extension.size(); }

// The start of the stem, a "~", `end` characters of the stem's end (fewer
// when the start would be empty) and the extension.
inline std::string Shortened(const NameParts& parts, std::size_t end) {
  const std::size_t room = StemRoom(parts);
  end = std::min(end, room - 1);
  return parts.stem.substr(0, room - end) + "~" + parts.stem.substr(parts.stem.size() - end) + parts.extension;
}

// The name as it looks alone: whole, or its start (and its last character
// when there is no extension to keep).
inline std::string AloneForm(const NameParts& parts) {
  if (parts.whole) return parts.cells;
  return Shortened(parts, parts.extension.empty() ? 1 : 0);
}

// As much of the stem's start as leaves room for "~", the number and the
// extension.
inline std::string Numbered(const NameParts& parts, std::size_t number) {
  const std::string digits = std::to_string(number);
  const std::size_t used = 1 + digits.size() + parts.extension.size();
  const std::size_t room = used < kPickerNameColumns ? kPickerNameColumns - used : 0;
  return parts.stem.substr(0, std::min(room, parts.stem.size())) + "~" + digits + parts.extension;
}

// How a form looks to a reader who does not look at case.
inline std::string Look(std::string_view form) {
  std::string look(form);
  for (char& c : look) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return look;
}

// How many forms of the list look a given way.
class Looks {
 public:
  explicit Looks(std::size_t forms = 0) { count_.reserve(forms); }
  void Add(const std::string& form) { ++count_[Look(form)]; }
  void AddLook(const std::string& look) { ++count_[look]; }
  void Remove(const std::string& form) { --count_[Look(form)]; }
  bool Taken(const std::string& form) const { return Count(form) > 0; }
  bool TakenTwice(const std::string& form) const { return Count(form) > 1; }

 private:
  int Count(const std::string& form) const {
    const auto found = count_.find(Look(form));
    return found == count_.end() ? 0 : found->second;
  }

  std::unordered_map<std::string, int> count_;
};

// Gives the names `alike` (list positions in list order, forms that look
// the same) new forms unlike each other and every form in `looks`. They all
// show the same number of end characters, the number that tells the most
// of them apart (the first tried of equals); the others carry numbers.
inline void TellApart(const std::vector<NameParts>& parts, const std::vector<std::size_t>& alike,
               std::vector<std::string>& forms, Looks& looks) {
  const bool canShowEnds = std::none_of(alike.begin(), alike.end(), [&](std::size_t k) { return parts[k].whole; });
  std::size_t longestRoom = 0;
  for (std::size_t k : alike) longestRoom = std::max(longestRoom, StemRoom(parts[k]));
  std::vector<std::size_t> ends;
  if (canShowEnds) {
    for (std::size_t end = kFirstEndTried; end < longestRoom; ++end) ends.push_back(end);
    for (std::size_t end = kFirstEndTried - 1; end >= 1; --end) ends.push_back(end);
  }

  std::vector<std::string> best(alike.size());
  std::vector<bool> bestApart(alike.size(), false);
  std::size_t bestCount = 0;
  for (std::size_t end : ends) {
    std::vector<std::string> tried(alike.size());
    Looks these(alike.size());
    for (std::size_t i = 0; i < alike.size(); ++i) {
      tried[i] = Shortened(parts[alike[i]], end);
      these.Add(tried[i]);
    }
    std::vector<bool> apart(alike.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < alike.size(); ++i) {
      apart[i] = !looks.Taken(tried[i]) && !these.TakenTwice(tried[i]);
      count += apart[i] ? 1 : 0;
    }
    if (count > bestCount) {
      best = std::move(tried);
      bestApart = std::move(apart);
      bestCount = count;
    }
    if (bestCount == alike.size()) break;
  }
  for (std::size_t i = 0; i < alike.size(); ++i) {
    if (!bestApart[i]) continue;
    forms[alike[i]] = best[i];
    looks.Add(best[i]);
  }
  std::size_t number = 1;
  for (std::size_t i = 0; i < alike.size(); ++i) {
    if (bestApart[i]) continue;
    const std::size_t k = alike[i];
    while (looks.Taken(Numbered(parts[k], number))) ++number;
    forms[k] = Numbered(parts[k], number++);
    looks.Add(forms[k]);
  }
}


inline std::vector<std::string> DisplayNames(const std::vector<std::string_view>& hostNames) {
  std::vector<NameParts> parts;
  parts.reserve(hostNames.size());
  std::vector<std::string> forms, lookOf;
  forms.reserve(hostNames.size());
  lookOf.reserve(hostNames.size());
  Looks looks(hostNames.size());
  for (std::string_view name : hostNames) {
    parts.push_back(SplitName(name));
    forms.push_back(AloneForm(parts.back()));
    lookOf.push_back(Look(forms.back()));
    looks.AddLook(lookOf.back());
  }

  // The names by how they look, the same cells next to each other, list
  // order within those.
  std::vector<std::size_t> byLook(forms.size());
  std::iota(byLook.begin(), byLook.end(), 0);
  std::sort(byLook.begin(), byLook.end(), [&](std::size_t a, std::size_t b) {
    if (lookOf[a] != lookOf[b]) return lookOf[a] < lookOf[b];
    if (forms[a] != forms[b]) return forms[a] < forms[b];
    return a < b;
  });
  for (std::size_t first = 0; first < byLook.size();) {
    std::size_t last = first + 1;
    while (last < byLook.size() && lookOf[byLook[last]] == lookOf[byLook[first]]) ++last;
    // Of names that look the same, those shown whole keep their cells
    // unless another name shown whole has the very same; the rest change.
    std::vector<std::size_t> alike;
    for (std::size_t same = first; same < last;) {
      std::size_t end = same + 1;
      while (end < last && forms[byLook[end]] == forms[byLook[same]]) ++end;
      const auto whole = std::count_if(byLook.begin() + same, byLook.begin() + end,
                                       [&](std::size_t k) { return parts[k].whole; });
      for (std::size_t i = same; i < end; ++i) {
        if (!parts[byLook[i]].whole || whole > 1) alike.push_back(byLook[i]);
      }
      same = end;
    }
    if (last - first > 1 && !alike.empty()) {
      std::sort(alike.begin(), alike.end());
      for (std::size_t k : alike) looks.Remove(forms[k]);
      TellApart(parts, alike, forms, looks);
    }
    first = last;
  }
  return forms;
}

// A list shares no start shorter than this: see PickerListNames.
inline constexpr std::size_t kFewestSharedCharacters = 4;

// The length in bytes of the character at `at` (one byte that is no part of
// valid UTF-8 counts as a character of its own, as it has a cell of its own).
inline std::size_t CharacterLength(std::string_view name, std::size_t at) {
  char32_t unit = 0;
  const std::size_t length = DecodeUtf8At(name, at, unit);
  return length == 0 ? 1 : length;
}

// Where a shared start may end: behind a point, a space or another ASCII
// sign, so that what follows begins a word.
inline bool EndsAWord(char c) {
  return c >= ' ' && c <= '~' && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z');
}

// How many bytes of their start all names of the list share and show once.
inline std::size_t SharedStartBytes(const std::vector<std::string_view>& hostNames, const std::vector<NameParts>& parts) {
  if (hostNames.size() < 2) return 0;
  if (std::all_of(parts.begin(), parts.end(), [](const NameParts& p) { return p.whole; })) return 0;
  // Every name keeps a character of its stem; a stem is one cell a character.
  std::size_t most = parts.front().stem.size();
  for (const NameParts& p : parts) most = std::min(most, p.stem.size());
  if (most == 0) return 0;
  --most;

  const std::string_view first = hostNames.front();
  std::size_t bytes = 0, characters = 0;
  std::size_t wordBytes = 0, wordCharacters = 0;  // up to the last sign that ends a word
  while (characters < most && bytes < first.size()) {
    const std::size_t length = CharacterLength(first, bytes);
    const std::string_view character = first.substr(bytes, length);
    const bool shared = std::all_of(hostNames.begin(), hostNames.end(), [&](std::string_view name) {
      return name.substr(bytes, length) == character && CharacterLength(name, bytes) == length;
    });
    if (!shared) break;
    bytes += length;
    ++characters;
    if (length == 1 && EndsAWord(character.front())) {
      wordBytes = bytes;
      wordCharacters = characters;
    }
  }
  if (wordCharacters >= kFewestSharedCharacters) return wordBytes;
  return characters >= kFewestSharedCharacters ? bytes : 0;
}

inline PickerListCells ListNames(const std::vector<std::string_view>& hostNames) {
  std::vector<NameParts> parts;
  parts.reserve(hostNames.size());
  for (std::string_view name : hostNames) parts.push_back(SplitName(name));
  const std::size_t shared = SharedStartBytes(hostNames, parts);
  PickerListCells list;
  if (shared == 0) {
    list.entries = DisplayNames(hostNames);
    return list;
  }
  list.sharedStart = HostTextCells(hostNames.front().substr(0, shared));
  std::vector<std::string_view> rests(hostNames);
  for (std::string_view& rest : rests) rest.remove_prefix(shared);
  list.entries = DisplayNames(rests);
  return list;
}

}  // namespace reference
