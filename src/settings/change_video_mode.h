// The dialog behind the menu item "Change Video Mode": picks the text mode
// in which the next ANSI display plays, by number key or by a click on a
// bracketed label.
#pragma once

// The modes offered, as SetTextMode numbers: 40 columns mono and colour,
// 80 columns mono and colour, and 80 x 50 colour with the 8 x 8 font.
inline constexpr int kVideoModeChoices[] = {0, 1, 2, 3, 259};

// Edits `mode` in place: every choice is stored the moment it is made, Enter
// or a click on "[ESC]" keeps the last one, and the Esc key puts back the
// mode that `mode` held on entry.
void ChangeVideoMode(int& mode);
