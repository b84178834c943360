// The socket of the display that a window is on, for waiting on input
// beside the process's own wake-up pipe; -1 when the video driver does not
// say (only X11 does here). Kept apart: the X11 headers define names such
// as None and Status as macros, which no other file should see.
#pragma once

#include <SDL.h>

int DisplayConnection(SDL_Window* window);
