// libvterm, loaded when the first child starts (platform/machine/
// shared_library.h): its functions as the child's screen calls them, each
// under its name without the vterm_ in front (vterm_new is create).
#pragma once

#include <vterm.h>

#include <string>

struct VtermLibrary {
  decltype(&vterm_new) create;
  decltype(&vterm_free) free;
  decltype(&vterm_set_utf8) set_utf8;
  decltype(&vterm_set_size) set_size;
  decltype(&vterm_input_write) input_write;
  decltype(&vterm_output_read) output_read;
  decltype(&vterm_keyboard_key) keyboard_key;
  decltype(&vterm_obtain_screen) obtain_screen;
  decltype(&vterm_obtain_state) obtain_state;
  decltype(&vterm_screen_set_callbacks) screen_set_callbacks;
  decltype(&vterm_screen_enable_altscreen) screen_enable_altscreen;
  decltype(&vterm_screen_reset) screen_reset;
  decltype(&vterm_screen_get_cell) screen_get_cell;
  decltype(&vterm_state_get_cursorpos) state_get_cursorpos;
  decltype(&vterm_state_get_penattr) state_get_penattr;
};

// The library with all of its functions, loaded on the first call; null
// when it cannot be loaded, with the reason (naming the library) in
// VtermLibraryError. A host asks before it starts a child, whose screen
// (platform/child/child_screen.h) needs it.
const VtermLibrary* Vterm();
const std::string& VtermLibraryError();
