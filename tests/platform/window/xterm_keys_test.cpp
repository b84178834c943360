// The window's keys for a child program: the bytes an xterm sends.
#include "platform/window/xterm_keys.h"

#include <gtest/gtest.h>

namespace {

// An empty result marks a key that sends no bytes from here, such as the keypad 8 with Num Lock,
// which without it acts as Up. The modifier number in a sequence is 1 plus 1 for Shift, 2 for Alt
// or 4 for Ctrl, so Ctrl+Left carries 5, and F1 leaves its short ESC O form for the longer one to
// hold it. Ctrl with a letter keeps the low five bits, so c (0x63) gives 3, and Alt puts an ESC in
// front.
TEST(XtermKeys, KeysGiveTheBytesAnXtermSends) {
  struct Row {
    const char* name;
    SDL_Keycode key;
    std::uint16_t modifiers;
    // A std::string keeps its length, so the single zero byte of Ctrl+Space stays different from
    // the empty result.
    std::string bytes;
  } rows[] = {
      {"Up", SDLK_UP, 0, "\x1b[A"},
      {"Down", SDLK_DOWN, 0, "\x1b[B"},
      {"Right", SDLK_RIGHT, 0, "\x1b[C"},
      {"Left", SDLK_LEFT, 0, "\x1b[D"},
      {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, "\x1b[1;5D"},
      {"Shift+Up", SDLK_UP, KMOD_LSHIFT, "\x1b[1;2A"},
      {"Alt+Right", SDLK_RIGHT, KMOD_LALT, "\x1b[1;3C"},
      {"Home", SDLK_HOME, 0, "\x1b[H"},
      {"End", SDLK_END, 0, "\x1b[F"},
      {"PgUp", SDLK_PAGEUP, 0, "\x1b[5~"},
      {"Ctrl+PgDn", SDLK_PAGEDOWN, KMOD_RCTRL, "\x1b[6;5~"},
      {"Insert", SDLK_INSERT, 0, "\x1b[2~"},
      {"Delete", SDLK_DELETE, 0, "\x1b[3~"},
      {"F1", SDLK_F1, 0, "\x1bOP"},
      {"F4", SDLK_F4, 0, "\x1bOS"},
      {"Shift+F1", SDLK_F1, KMOD_LSHIFT, "\x1b[1;2P"},
      {"F5", SDLK_F5, 0, "\x1b[15~"},
      {"F10", SDLK_F10, 0, "\x1b[21~"},
      {"F12", SDLK_F12, 0, "\x1b[24~"},
      {"keypad 8 without Num Lock", SDLK_KP_8, 0, "\x1b[A"},
      {"keypad 8 with Num Lock types", SDLK_KP_8, KMOD_NUM, ""},
      {"Enter", SDLK_RETURN, 0, "\r"},
      {"Esc", SDLK_ESCAPE, 0, "\x1b"},
      {"Backspace", SDLK_BACKSPACE, 0, "\x7f"},
      {"Tab", SDLK_TAB, 0, "\t"},
      {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, "\x1b[Z"},
      {"Ctrl+C reaches the child", SDLK_c, KMOD_LCTRL, "\x03"},
      {"Ctrl+D", SDLK_d, KMOD_LCTRL, "\x04"},
      {"Ctrl+Z", SDLK_z, KMOD_LCTRL, "\x1a"},
      {"Ctrl+Space", SDLK_SPACE, KMOD_LCTRL, std::string(1, '\0')},
      {"Ctrl+[", SDLK_LEFTBRACKET, KMOD_LCTRL, "\x1b"},
      {"Alt+x", SDLK_x, KMOD_LALT, "\x1bx"},
      {"Alt+Shift+x", SDLK_x, KMOD_LALT | KMOD_LSHIFT, "\x1bX"},
      {"Alt+Ctrl+a", SDLK_a, KMOD_LALT | KMOD_LCTRL, "\x1b\x01"},
      {"a plain letter types", SDLK_a, 0, ""},
      {"AltGr+q types", SDLK_q, KMOD_RALT | KMOD_MODE, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(XtermKeyBytes(row.key, row.modifiers), row.bytes);
  }
}

}  // namespace
