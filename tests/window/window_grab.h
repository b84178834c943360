// Test support: what the X server shows in a window, read back from the
// server itself, as a screenshot tool reads it.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/text/palette.h"

struct WindowShot {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;  // rows from the top
  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The window's whole inside as the server holds it; false with `error`
// when it cannot be read (not an X11 window, say).
bool GrabWindow(SDL_Window* window, WindowShot& shot, std::string& error);
