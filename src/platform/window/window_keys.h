// The window's keyboard as the PC's: typed text arrives from SDL's text
// events in the user's own layout and becomes CP437 characters; the keys
// without a character, and Ctrl and Alt with a key, come from key events
// and become the codes the PC's keyboard BIOS gave for them. Pure
// functions: SDL's key and modifier values in, events out.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/machine/host.h"

enum class WindowKeyAction {
  None,                // nothing: the key types text, or the PC had no code for it
  Event,               // `event` goes to the program
  ToggleFullScreen,    // Alt+Enter, for the window itself
  ToggleSquarePixels,  // Alt+F12: the 4:3 picture or square pixels
};

struct WindowKey {
  WindowKeyAction action = WindowKeyAction::None;
  InputEvent event;
};

// A key pressed in the window (SDL's key code and modifier state). Shift,
// Ctrl and Alt pressed alone give a key change: the PC's keyboard heard
// them, though they put nothing in the buffer.
WindowKey MapWindowKey(SDL_Keycode key, std::uint16_t modifiers);
// A key let go in the window: a key change, whichever key it was.
WindowKey MapWindowKeyRelease();

// A turn of the wheel (SDL's y and direction) in notches as the mouse
// driver counts them: below 0 up, away from the user.
int WindowWheelNotches(std::int32_t y, std::uint32_t direction);

// Text typed in the window (UTF-8, as SDL hands it over): one key event a
// character that code page 437 has, with the PC's scan code for ASCII;
// characters it lacks are dropped.
void MapWindowText(std::string_view utf8, std::vector<InputEvent>& events);
