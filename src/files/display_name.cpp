#include "files/display_name.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

constexpr std::size_t kLongestKeptExtension = 4;
// Names that look alike first try this many characters of their end, then
// more, then fewer: three say most ("_01", "pt2", "fog") in little room.
constexpr std::size_t kFirstEndTried = 3;

// A name's cells cut in two: the stem, and after it the extension kept when
// it is shortened (with its point; empty when there is none of up to four
// characters).
struct NameParts {
  std::string cells;
  std::size_t stemSize = 0;
  bool whole = true;  // short enough to be shown as it is

  std::string_view Stem() const { return std::string_view(cells).substr(0, stemSize); }
  std::string_view Extension() const { return std::string_view(cells).substr(stemSize); }
};

NameParts SplitName(std::string_view hostName) {
  NameParts parts;
  parts.cells = HostTextCells(hostName);
  parts.whole = parts.cells.size() <= kPickerNameColumns;
  parts.stemSize = parts.cells.size();
  const std::size_t point = parts.cells.rfind('.');
  const std::size_t extension = point == std::string::npos ? 0 : parts.cells.size() - point - 1;
  if (point != std::string::npos && point > 0 && extension >= 1 && extension <= kLongestKeptExtension) {
    parts.stemSize = point;
  }
  return parts;
}

// Room for the stem's start and end around the "~".
std::size_t StemRoom(const NameParts& parts) { return kPickerNameColumns - 1 - parts.Extension().size(); }

// The start of the stem, a "~", `end` characters of the stem's end (fewer
// when the start would be empty) and the extension, into `form`.
void MakeShortened(const NameParts& parts, std::size_t end, std::string& form) {
  const std::size_t room = StemRoom(parts);
  end = std::min(end, room - 1);
  const std::string_view stem = parts.Stem();
  form.assign(stem.substr(0, room - end));
  form += '~';
  form.append(stem.substr(stem.size() - end));
  form.append(parts.Extension());
}

std::string Shortened(const NameParts& parts, std::size_t end) {
  std::string form;
  MakeShortened(parts, end, form);
  return form;
}

// The name as it looks alone: whole, or its start (and its last character
// when there is no extension to keep).
std::string AloneForm(const NameParts& parts) {
  if (parts.whole) return parts.cells;
  return Shortened(parts, parts.Extension().empty() ? 1 : 0);
}

// As much of the stem's start as leaves room for "~", the number and the
// extension.
std::string Numbered(const NameParts& parts, std::size_t number) {
  const std::string digits = std::to_string(number);
  const std::string_view stem = parts.Stem(), extension = parts.Extension();
  const std::size_t used = 1 + digits.size() + extension.size();
  const std::size_t room = used < kPickerNameColumns ? kPickerNameColumns - used : 0;
  std::string form(stem.substr(0, std::min(room, stem.size())));
  form += '~';
  form += digits;
  form.append(extension);
  return form;
}

// How a form looks to a reader who does not look at case, with a hash of
// that look.
struct Look {
  std::string text;
  std::uint64_t hash = 0;
};

void MakeLook(std::string_view form, Look& look) {
  look.text.assign(form);
  for (char& c : look.text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Eight bytes at a time: a form is twelve bytes at most but where a
  // number is long.
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  std::uint64_t hash = look.text.size() * kMultiplier;
  for (std::size_t at = 0; at < look.text.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, look.text.data() + at, std::min<std::size_t>(8, look.text.size() - at));
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  look.hash = hash;
}

Look LookOf(std::string_view form) {
  Look look;
  MakeLook(form, look);
  return look;
}

// How many forms of the list look a given way: an open table of the looks,
// each kept once in one block of text, so that counting a look copies
// nothing and allocates nothing but when the table grows.
class Looks {
 public:
  explicit Looks(std::size_t forms = 0) { Grow(std::max<std::size_t>(16, 2 * forms)); }
  void Add(const Look& look) { ++CountOf(look); }
  void Remove(const Look& look) { --CountOf(look); }
  bool Taken(const Look& look) const { return Count(look) > 0; }
  bool TakenTwice(const Look& look) const { return Count(look) > 1; }
  // Forgets every look, keeping the room.
  void Clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    text_.clear();
    used_ = 0;
  }

 private:
  static constexpr std::uint32_t kFree = UINT32_MAX;
  struct Slot {
    std::uint32_t hash = 0;  // the low half of the look's, which places it
    std::uint32_t at = kFree, size = 0;
    int count = 0;
  };

  // The slot of the look, or the free one where it would go.
  std::size_t Find(const Look& look) const {
    const std::size_t mask = slots_.size() - 1;
    const auto hash = static_cast<std::uint32_t>(look.hash);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.at == kFree) return at;
      if (slot.hash == hash && slot.size == look.text.size() &&
          std::memcmp(text_.data() + slot.at, look.text.data(), look.text.size()) == 0) {
        return at;
      }
    }
  }
  int Count(const Look& look) const { return slots_[Find(look)].count; }
  int& CountOf(const Look& look) {
    if (2 * (used_ + 1) > slots_.size()) Grow(2 * slots_.size());
    Slot& slot = slots_[Find(look)];
    if (slot.at == kFree) {
      slot = Slot{static_cast<std::uint32_t>(look.hash), static_cast<std::uint32_t>(text_.size()),
                  static_cast<std::uint32_t>(look.text.size()), 0};
      text_ += look.text;
      ++used_;
    }
    return slot.count;
  }
  // At least `size` slots, a power of two.
  void Grow(std::size_t size) {
    std::size_t slots = 16;
    while (slots < size) slots *= 2;
    std::vector<Slot> old(slots, Slot{});
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.at == kFree) continue;
      std::size_t at = slot.hash & mask;
      while (slots_[at].at != kFree) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::string text_;  // the looks, back to back
  std::size_t used_ = 0;
};

// Gives the names `alike` (list positions in list order, forms that look
// the same) new forms unlike each other and every form in `looks`. They all
// show the same number of end characters, the number that tells the most
// of them apart (the first tried of equals); the others carry numbers.
void TellApart(const std::vector<NameParts>& parts, const std::vector<std::size_t>& alike,
               std::vector<std::string>& forms, Looks& looks) {
  const bool canShowEnds = std::none_of(alike.begin(), alike.end(), [&](std::size_t k) { return parts[k].whole; });
  std::size_t longestRoom = 0;
  for (std::size_t k : alike) longestRoom = std::max(longestRoom, StemRoom(parts[k]));
  std::vector<std::size_t> ends;
  if (canShowEnds) {
    for (std::size_t end = kFirstEndTried; end < longestRoom; ++end) ends.push_back(end);
    for (std::size_t end = kFirstEndTried - 1; end >= 1; --end) ends.push_back(end);
  }

  std::vector<std::string> best(alike.size()), tried(alike.size());
  std::vector<Look> bestLooks(alike.size()), triedLooks(alike.size());
  std::vector<bool> bestApart(alike.size(), false), apart(alike.size());
  std::size_t bestCount = 0;
  Looks these(alike.size());
  for (std::size_t end : ends) {
    these.Clear();
    for (std::size_t i = 0; i < alike.size(); ++i) {
      MakeShortened(parts[alike[i]], end, tried[i]);
      MakeLook(tried[i], triedLooks[i]);
      these.Add(triedLooks[i]);
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < alike.size(); ++i) {
      apart[i] = !looks.Taken(triedLooks[i]) && !these.TakenTwice(triedLooks[i]);
      count += apart[i] ? 1 : 0;
    }
    if (count > bestCount) {
      best.swap(tried);
      bestLooks.swap(triedLooks);
      bestApart.swap(apart);
      bestCount = count;
    }
    if (bestCount == alike.size()) break;
  }
  for (std::size_t i = 0; i < alike.size(); ++i) {
    if (!bestApart[i]) continue;
    forms[alike[i]] = best[i];
    looks.Add(bestLooks[i]);
  }
  std::size_t number = 1;
  Look numbered;
  for (std::size_t i = 0; i < alike.size(); ++i) {
    if (bestApart[i]) continue;
    const std::size_t k = alike[i];
    std::string form = Numbered(parts[k], number);
    for (MakeLook(form, numbered); looks.Taken(numbered); MakeLook(form, numbered)) {
      form = Numbered(parts[k], ++number);
    }
    ++number;
    forms[k] = std::move(form);
    looks.Add(numbered);
  }
}

// A list shares no start shorter than this: see PickerListNames.
constexpr std::size_t kFewestSharedCharacters = 4;

// The length in bytes of the character at `at` (one byte that is no part of
// valid UTF-8 counts as a character of its own, as it has a cell of its own).
std::size_t CharacterLength(std::string_view name, std::size_t at) {
  char32_t unit = 0;
  const std::size_t length = DecodeUtf8At(name, at, unit);
  return length == 0 ? 1 : length;
}

// Where a shared start may end: behind a point, a space or another ASCII
// sign, so that what follows begins a word.
bool EndsAWord(char c) {
  return c >= ' ' && c <= '~' && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z');
}

// How many bytes of their start all names of the list share and show once.
std::size_t SharedStartBytes(const std::vector<std::string_view>& hostNames, const std::vector<NameParts>& parts) {
  if (hostNames.size() < 2) return 0;
  if (std::all_of(parts.begin(), parts.end(), [](const NameParts& p) { return p.whole; })) return 0;
  // Every name keeps a character of its stem; a stem is one cell a character.
  std::size_t most = parts.front().stemSize;
  for (const NameParts& p : parts) most = std::min(most, p.stemSize);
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

}  // namespace

std::string PickerDisplayName(std::string_view hostName) { return AloneForm(SplitName(hostName)); }

namespace {

std::vector<NameParts> SplitNames(const std::vector<std::string_view>& hostNames) {
  std::vector<NameParts> parts;
  parts.reserve(hostNames.size());
  for (std::string_view name : hostNames) parts.push_back(SplitName(name));
  return parts;
}

// PickerDisplayNames of the names split into `parts`.
std::vector<std::string> DisplayNames(const std::vector<NameParts>& parts) {
  std::vector<std::string> forms;
  std::vector<Look> lookOf;
  forms.reserve(parts.size());
  lookOf.reserve(parts.size());
  Looks looks(parts.size());
  for (const NameParts& name : parts) {
    forms.push_back(AloneForm(name));
    lookOf.push_back(LookOf(forms.back()));
    looks.Add(lookOf.back());
  }

  // The names by how they look, the same cells next to each other, list
  // order within those.
  std::vector<std::size_t> byLook(forms.size());
  std::iota(byLook.begin(), byLook.end(), 0);
  std::sort(byLook.begin(), byLook.end(), [&](std::size_t a, std::size_t b) {
    if (lookOf[a].text != lookOf[b].text) return lookOf[a].text < lookOf[b].text;
    if (forms[a] != forms[b]) return forms[a] < forms[b];
    return a < b;
  });
  for (std::size_t first = 0; first < byLook.size();) {
    std::size_t last = first + 1;
    while (last < byLook.size() && lookOf[byLook[last]].text == lookOf[byLook[first]].text) ++last;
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
      for (std::size_t k : alike) looks.Remove(lookOf[k]);
      TellApart(parts, alike, forms, looks);
    }
    first = last;
  }
  return forms;
}

}  // namespace

std::vector<std::string> PickerDisplayNames(const std::vector<std::string_view>& hostNames) {
  return DisplayNames(SplitNames(hostNames));
}

PickerListCells PickerListNames(const std::vector<std::string_view>& hostNames) {
  const std::vector<NameParts> parts = SplitNames(hostNames);
  const std::size_t shared = SharedStartBytes(hostNames, parts);
  PickerListCells list;
  if (shared == 0) {
    list.entries = DisplayNames(parts);
    return list;
  }
  list.sharedStart = HostTextCells(hostNames.front().substr(0, shared));
  std::vector<std::string_view> rests(hostNames);
  for (std::string_view& rest : rests) rest.remove_prefix(shared);
  list.entries = PickerDisplayNames(rests);
  return list;
}

std::string KeepEndOfCells(std::string_view cells, std::size_t width) {
  constexpr std::string_view kMark = "...";
  if (cells.size() <= width) return std::string(cells);
  if (width <= kMark.size()) return std::string(cells.substr(cells.size() - width));
  return std::string(kMark) + std::string(cells.substr(cells.size() - (width - kMark.size())));
}

std::string KeepEndsOfCells(std::string_view cells, std::size_t width) {
  constexpr std::string_view kMark = "...";
  if (cells.size() <= width) return std::string(cells);
  if (width <= kMark.size()) return std::string(cells.substr(0, width));
  const std::size_t start = (width - kMark.size()) / 2;
  const std::size_t end = width - kMark.size() - start;
  return std::string(cells.substr(0, start)) + std::string(kMark) + std::string(cells.substr(cells.size() - end));
}

namespace {

// A field of the record as the summary shows it: without the spaces that
// pad or lead it.
std::string_view Trimmed(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

}  // namespace

std::string SauceSummaryCells(const SauceRecord& sauce) {
  const std::string_view title = Trimmed(sauce.title), author = Trimmed(sauce.author), group = Trimmed(sauce.group);
  std::string summary;
  if (!title.empty()) summary.append("\"").append(title).append("\"");
  if (!author.empty() || !group.empty()) {
    if (!summary.empty()) summary += ' ';
    summary += "by ";
    summary += author;
    if (!author.empty() && !group.empty()) summary += " / ";
    summary += group;
  }
  if (const std::optional<std::string> date = SauceDateText(sauce.date)) {
    if (!summary.empty()) summary += ", ";
    summary += *date;
  }
  return summary;
}

std::string FullNameCells(std::string_view hostName, std::string_view summary) {
  std::string cells = HostTextCells(hostName);
  if (!summary.empty()) cells.append("  ").append(summary);
  return cells;
}
