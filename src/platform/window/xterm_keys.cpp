/*
 * Translates a key press into the byte string an xterm would send. The keypad is first folded into
 * the navigation keys, then named keys are looked up, then Ctrl combinations, then Alt with a
 * character; the first match returns, so the order decides which rule wins. An empty string means
 * that the press itself sends nothing.
 */
#include "platform/window/xterm_keys.h"

namespace {

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4.
int ModifierParameter(bool shift, bool alt, bool ctrl) { return 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0); }

// CSI final for the cursor keys, Home and End ("\x1b[A", with modifiers
// "\x1b[1;5A"), and SS3 for F1-F4 ("\x1bOP", with modifiers "\x1b[1;2P").
std::string Letter(char final, int modifiers, bool ss3) {
  // A parameter of 1 means no modifier and selects the short form. With any modifier the SS3 form
  // gives way to CSI: Ctrl+Shift+Up has parameter 6 and sends "\x1b[1;6A".
  if (modifiers == 1) return std::string(ss3 ? "\x1bO" : "\x1b[") + final;
  return "\x1b[1;" + std::to_string(modifiers) + final;
}

// "\x1b[5~", with modifiers "\x1b[5;5~".
std::string Tilde(int number, int modifiers) {
  std::string s = "\x1b[" + std::to_string(number);
  // Shift+F5 gives "\x1b[15;2~".
  if (modifiers != 1) s += ';' + std::to_string(modifiers);
  return s + '~';
}

}  // namespace

std::string XtermKeyBytes(SDL_Keycode key, std::uint16_t modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  // With AltGr the mode bit is set, and the key must not gain an Esc, since it types a character
  // of the layout.
  const bool alt = (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_MODE) == 0;
  const bool numLock = (modifiers & KMOD_NUM) != 0;
  const int m = ModifierParameter(shift, alt, ctrl);
  const std::string meta = alt ? "\x1b" : "";
  // With Num Lock on, the keypad's digits keep their own codes, match nothing below and are left
  // to the text event.
  if (!numLock) {
    switch (key) {
      case SDLK_KP_8: key = SDLK_UP; break;
      case SDLK_KP_2: key = SDLK_DOWN; break;
      case SDLK_KP_4: key = SDLK_LEFT; break;
      case SDLK_KP_6: key = SDLK_RIGHT; break;
      case SDLK_KP_7: key = SDLK_HOME; break;
      case SDLK_KP_1: key = SDLK_END; break;
      case SDLK_KP_9: key = SDLK_PAGEUP; break;
      case SDLK_KP_3: key = SDLK_PAGEDOWN; break;
      case SDLK_KP_0: key = SDLK_INSERT; break;
      case SDLK_KP_PERIOD: key = SDLK_DELETE; break;
      default: break;
    }
  }
  // Keys sent through Letter and Tilde carry Alt inside the modifier parameter, so they take no
  // Esc prefix as well.
  switch (key) {
    case SDLK_UP: return Letter('A', m, false);
    case SDLK_DOWN: return Letter('B', m, false);
    case SDLK_RIGHT: return Letter('C', m, false);
    case SDLK_LEFT: return Letter('D', m, false);
    case SDLK_HOME: return Letter('H', m, false);
    case SDLK_END: return Letter('F', m, false);
    case SDLK_F1: return Letter('P', m, true);
    case SDLK_F2: return Letter('Q', m, true);
    case SDLK_F3: return Letter('R', m, true);
    case SDLK_F4: return Letter('S', m, true);
    case SDLK_INSERT: return Tilde(2, m);
    case SDLK_DELETE: return Tilde(3, m);
    case SDLK_PAGEUP: return Tilde(5, m);
    case SDLK_PAGEDOWN: return Tilde(6, m);
    // The numbers are xterm's own and not consecutive: 16 and 22 are skipped.
    case SDLK_F5: return Tilde(15, m);
    case SDLK_F6: return Tilde(17, m);
    case SDLK_F7: return Tilde(18, m);
    case SDLK_F8: return Tilde(19, m);
    case SDLK_F9: return Tilde(20, m);
    case SDLK_F10: return Tilde(21, m);
    case SDLK_F11: return Tilde(23, m);
    case SDLK_F12: return Tilde(24, m);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return meta + "\r";
    case SDLK_ESCAPE: return meta + "\x1b";
    case SDLK_BACKSPACE: return meta + (ctrl ? "\x08" : "\x7f");
    // Shift+Tab has its own sequence, which ignores Alt and Ctrl.
    case SDLK_TAB: return shift ? "\x1b[Z" : meta + "\t";
    default: break;
  }
  // Tested before Alt, so Ctrl+Alt+C sends Esc and then byte 3, not Esc and a letter.
  if (ctrl) {
    // Ctrl with a letter or one of the keys xterm gives a control byte.
    if (key >= SDLK_a && key <= SDLK_z) return meta + static_cast<char>(key - SDLK_a + 1);
    switch (key) {
      case SDLK_SPACE:
      // The length is given because a "\0" literal would be taken as an empty string.
      case SDLK_2: return meta + std::string(1, '\0');
      case SDLK_LEFTBRACKET: return meta + "\x1b";
      case SDLK_BACKSLASH: return meta + "\x1c";
      case SDLK_RIGHTBRACKET: return meta + "\x1d";
      case SDLK_6: return meta + "\x1e";
      case SDLK_MINUS: return meta + "\x1f";
      default: return "";
    }
  }
  // Alt with a character key: Esc, then the character (shifted as typed).
  if (alt && key >= 0x20 && key < 0x7F) {
    char c = static_cast<char>(key);
    // SDL's key code is the unshifted letter, so Alt+Shift+A needs this step to send Esc and "A".
    if (shift && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return meta + c;
  }
  return "";
}
