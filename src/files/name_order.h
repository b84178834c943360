// The order of a file list. The directory gives its names in no order that
// means anything here, so every list is sorted by name.
#pragma once

#include <string>
#include <string_view>

// Whether host name `a` comes before `b`: character by character, ASCII
// letters without regard to case (as the masks match them); names equal so
// far by their characters themselves (upper case first), then by their
// bytes, so that two different names are never equal.
bool ComesBefore(std::string_view a, std::string_view b);

// The part of that order that decides nearly every pair, made once per name:
// the name's characters with ASCII letters folded, written so that keys
// compared byte by byte (std::string_view's <) compare the characters. Where
// the keys of two names differ, they are in the order of their keys; where
// they are equal, ComesBefore decides.
std::string SortKey(std::string_view name);
// The same into `key`, reusing its storage.
void MakeSortKey(std::string_view name, std::string& key);

// A name with its key; ComesBefore on two of them gives the same answer as
// on their names, decoding only where the keys are equal.
struct KeyedName {
  std::string_view name;
  std::string_view key;
};
bool ComesBefore(const KeyedName& a, const KeyedName& b);
