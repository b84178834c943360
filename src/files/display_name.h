// How a host name looks on the CP437 screen: one cell a character, as
// HostTextCells of platform/text/utf8.h makes them. Nothing of the name reaches
// the terminal as it stands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sauce/sauce.h"
#include "platform/text/utf8.h"

inline constexpr std::size_t kPickerNameColumns = 12;

// The name as the picker shows it alone, at most 12 cells. A longer name
// keeps its extension of up to four characters and as much of its start as
// fits, with a "~" where it was cut ("my long piece.ANS" -> "my long~.ANS");
// without such an extension it keeps its first 10 characters, a "~" and its
// last character ("averyveryverylongname" -> "averyveryv~e").
std::string PickerDisplayName(std::string_view hostName);

// The names of one list as the picker shows them, at most 12 cells each and
// no two alike, also when case is not looked at (names short enough to be
// shown whole are the exception: "A.ANS" and "a.ans" stay themselves). Each
// name looks as it would alone where that is unlike the others. Names that
// would look alike show their end as well, the same number of characters of
// it for all of them, the number that tells the most of them apart
// ("art_the_first.ans", "art_the_final.ans" -> "art_~rst.ans",
// "art_~nal.ans"); those it leaves alike, and names that give the same
// cells, carry a number in list order behind the "~" instead
// ("art_the_fast_light.ans", "art_the_first_light.ans" -> "art_th~1.ans",
// "art_th~2.ans").
std::vector<std::string> PickerDisplayNames(const std::vector<std::string_view>& hostNames);

// The cells of one list: the start that all its names share, shown once
// on the list's frame instead of in every entry (empty when there is none),
// and each entry as PickerDisplayNames shows what follows that start. A
// list shares a start when it has two names or more, one of them too long
// to be shown whole, and all begin with the same four characters or more:
// a shortened name with a three-letter extension that shows its end keeps
// four characters of its start ("art_~end.ans"), so a start that long is
// all such cells would show of it, the same in every one. The start is
// compared character by character (a byte that is no UTF-8 is a character
// of its own), case included; it ends behind the last point, space or
// other ASCII sign in it where that keeps four characters or more
// ("x84_default_art_greetings.ans" and "x84_default_art_goodbye.ans" share
// "x84_default_art_", not "x84_default_art_g"), and leaves every name at
// least one character before its extension.
struct PickerListCells {
  std::string sharedStart;
  std::vector<std::string> entries;
};
PickerListCells PickerListNames(const std::vector<std::string_view>& hostNames);

// Cells cut to `width` by dropping their start behind a "..." mark, for a
// directory whose end says the most.
std::string KeepEndOfCells(std::string_view cells, std::size_t width);

// Cells cut to `width` by dropping their middle for a "..." mark, for a
// file name whose start and end (its extension) both count.
std::string KeepEndsOfCells(std::string_view cells, std::size_t width);

// What a description record says of its art, as the picker shows it beside
// the full name: "\"Title\" by Author / Group, 1996-11-02", each part left
// out when the record leaves it blank (or, for the date, gives no day of
// the calendar); empty when none is left. The record's text is CP437, so
// its bytes are cells as they stand: a control byte shows as the PC's
// glyph for it.
std::string SauceSummaryCells(const SauceRecord& sauce);

// The picker's full-name row: the name's cells, and two cells after them
// the record's summary when there is one.
std::string FullNameCells(std::string_view hostName, std::string_view summary);
