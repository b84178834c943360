#include "files/name_order.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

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
  if (atA < a.size()) return 1;
  if (atB < b.size()) return -1;
  return 0;
}

// A name block being built, with the room of the table it will replace,
// so that filling the table later never moves it.
struct NameBlock {
  explicit NameBlock(const FileNameTable& like) {
    names.reserve(like.names.capacity());
    offsets.reserve(like.offsets.capacity());
    offsets.push_back(0);
  }
  void Append(std::string_view name) {
    names.insert(names.end(), name.begin(), name.end());
    offsets.push_back(static_cast<std::uint32_t>(names.size()));
  }
  void MoveInto(FileNameTable& table) {
    table.names.swap(names);
    table.offsets.swap(offsets);
  }
  std::vector<char> names;
  std::vector<std::uint32_t> offsets;
};

}  // namespace

bool ComesBefore(std::string_view a, std::string_view b) {
  if (const int folded = CompareCharacters(a, b, true); folded != 0) return folded < 0;
  if (const int exact = CompareCharacters(a, b, false); exact != 0) return exact < 0;
  return a < b;
}

void SortFileTable(FileNameTable& table) {
  std::vector<int> order(static_cast<std::size_t>(FileTableSize(table)));
  std::iota(order.begin(), order.end(), 1);
  std::sort(order.begin(), order.end(), [&](int x, int y) {
    return ComesBefore(FileTableName(table, x), FileTableName(table, y));
  });
  NameBlock sorted(table);
  for (int entry : order) sorted.Append(FileTableName(table, entry));
  sorted.MoveInto(table);
}

void MergeFileTables(FileNameTable& table, FileNameTable& more) {
  SortFileTable(more);
  const int kept = FileTableSize(table), added = FileTableSize(more);
  NameBlock merged(table);
  int fromTable = 1, fromMore = 1, count = 0;
  for (; count < kFileTableCapacity && (fromTable <= kept || fromMore <= added); ++count) {
    const bool takeMore = fromTable > kept || (fromMore <= added && ComesBefore(FileTableName(more, fromMore),
                                                                                FileTableName(table, fromTable)));
    merged.Append(takeMore ? FileTableName(more, fromMore++) : FileTableName(table, fromTable++));
  }
  table.unlisted += static_cast<std::uint64_t>((kept - fromTable + 1) + (added - fromMore + 1));
  merged.MoveInto(table);
  ResetFileTable(more, more.directory);
}
