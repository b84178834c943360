// The window's keys as the bytes an xterm sends, for a child program that
// runs on a pseudo-terminal and is shown in the window: the keys without
// a character as xterm's sequences (with its modifier parameter), Ctrl
// with a letter as its control byte, Alt as an Esc before the key, and
// typed text as it came, in UTF-8. Pure functions.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

// What a key press sends; empty when the key types text (its text event
// sends it) or sends nothing.
std::string XtermKeyBytes(SDL_Keycode key, std::uint16_t modifiers);
