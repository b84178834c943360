// DOS wildcard masks on host names. A name and a mask are each cut at their
// last point into a name part and an extension (no point: an empty
// extension), and the parts are compared separately, without regard to the
// case of ASCII letters. In a part, "*" matches the rest of it (whatever
// follows the "*" in the mask is not looked at) and "?" matches one
// character, or none once the name's part has ended. Parts are not limited
// to 8 and 3 characters: host names are longer. So "*.*" matches every
// name, "*" only names without a point, and "*.ans" finds "A.ANS" and
// "my long piece.ANS".
#pragma once

#include <string>
#include <string_view>

bool MatchesDosMask(std::u32string_view pattern, std::u32string_view name);

// A mask as typed (CP437, "\" or "/" between directories, possibly
// absolute) split into the directory to list and the pattern for the names
// in it. The directory is "" for the current one; it is a host path (UTF-8).
struct DosMask {
  std::string directory;
  std::u32string pattern;
};
DosMask SplitDosMask(std::string_view mask);
