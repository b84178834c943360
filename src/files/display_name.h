// How a host name looks on the CP437 screen: one cell a character, as
// HostTextCells of platform/utf8.h makes them. Nothing of the name reaches
// the terminal as it stands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/utf8.h"

inline constexpr std::size_t kPickerNameColumns = 12;

// The name as the picker shows it, at most 12 cells. A longer name keeps
// its extension of up to four characters and as much of its start as fits,
// with a "~" where it was cut ("my long piece.ANS" -> "my long~.ANS");
// without such an extension it keeps its first 10 characters, a "~" and its
// last character ("averyveryverylongname" -> "averyveryv~e").
std::string PickerDisplayName(std::string_view hostName);

// Cells cut to `width` by dropping their start behind a "..." mark, for a
// directory whose end says the most.
std::string KeepEndOfCells(std::string_view cells, std::size_t width);
