// The PC's character set, code page 437, against Unicode: cells hold CP437
// bytes and the terminal shows Unicode; typed Unicode comes back as CP437.
#pragma once

#include <cstdint>

// The glyph the PC shows for a code. Codes 1 to 31 and 127 are the PC's
// pictures (faces, suits, arrows, the house), not control characters, so
// that no cell can ever send a control byte to the terminal. Code 0 shows
// as a blank.
char32_t Cp437ToUnicode(std::uint8_t c);

// The code whose glyph is `u`, or -1 when code page 437 has none. Plain
// ASCII (0 to 127) stands for itself; a few look-alike letters that users
// type for a CP437 glyph (Greek small beta for the sharp s, micro and mu)
// map to that glyph too.
int UnicodeToCp437(char32_t u);
