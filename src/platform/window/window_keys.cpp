#include "platform/window/window_keys.h"

#include "platform/machine/pc_keys.h"
#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace {

WindowKey Key(std::uint8_t ascii, std::uint8_t scan) {
  WindowKey key;
  key.action = WindowKeyAction::Event;
  key.event = PcKeyEvent(ascii, scan);
  return key;
}

WindowKey Break() {
  WindowKey key;
  key.action = WindowKeyAction::Event;
  key.event.kind = InputKind::Break;
  return key;
}

// A key the PC's keyboard interrupt heard without a code for the buffer.
WindowKey KeyChange() {
  WindowKey key;
  key.action = WindowKeyAction::Event;
  key.event.kind = InputKind::KeyChange;
  return key;
}

bool ShiftKey(SDL_Keycode key) {
  return key == SDLK_LSHIFT || key == SDLK_RSHIFT || key == SDLK_LCTRL || key == SDLK_RCTRL || key == SDLK_LALT ||
         key == SDLK_RALT;
}

WindowKey Action(WindowKeyAction action) {
  WindowKey key;
  key.action = action;
  return key;
}

// The keys without a character; the keypad's count only with Num Lock off,
// since with it on they type digits.
bool NamedKey(SDL_Keycode key, bool numLock, PcKey& named) {
  switch (key) {
    case SDLK_UP: named = PcKey::Up; return true;
    case SDLK_DOWN: named = PcKey::Down; return true;
    case SDLK_LEFT: named = PcKey::Left; return true;
    case SDLK_RIGHT: named = PcKey::Right; return true;
    case SDLK_HOME: named = PcKey::Home; return true;
    case SDLK_END: named = PcKey::End; return true;
    case SDLK_PAGEUP: named = PcKey::PageUp; return true;
    case SDLK_PAGEDOWN: named = PcKey::PageDown; return true;
    case SDLK_INSERT: named = PcKey::Insert; return true;
    case SDLK_DELETE: named = PcKey::Delete; return true;
    case SDLK_F1: named = PcKey::F1; return true;
    case SDLK_F2: named = PcKey::F2; return true;
    case SDLK_F3: named = PcKey::F3; return true;
    case SDLK_F4: named = PcKey::F4; return true;
    case SDLK_F5: named = PcKey::F5; return true;
    case SDLK_F6: named = PcKey::F6; return true;
    case SDLK_F7: named = PcKey::F7; return true;
    case SDLK_F8: named = PcKey::F8; return true;
    case SDLK_F9: named = PcKey::F9; return true;
    case SDLK_F10: named = PcKey::F10; return true;
    case SDLK_F11: named = PcKey::F11; return true;
    case SDLK_F12: named = PcKey::F12; return true;
    default: break;
  }
  if (numLock) return false;
  switch (key) {
    case SDLK_KP_8: named = PcKey::Up; return true;
    case SDLK_KP_2: named = PcKey::Down; return true;
    case SDLK_KP_4: named = PcKey::Left; return true;
    case SDLK_KP_6: named = PcKey::Right; return true;
    case SDLK_KP_7: named = PcKey::Home; return true;
    case SDLK_KP_1: named = PcKey::End; return true;
    case SDLK_KP_9: named = PcKey::PageUp; return true;
    case SDLK_KP_3: named = PcKey::PageDown; return true;
    case SDLK_KP_0: named = PcKey::Insert; return true;
    case SDLK_KP_PERIOD: named = PcKey::Delete; return true;
    default: return false;
  }
}

// Ctrl with a key that has a character: the control codes of the PC.
WindowKey CtrlKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) {
    if (key == SDLK_c) return Break();
    const auto letter = static_cast<std::uint8_t>(key);
    return Key(static_cast<std::uint8_t>(letter - 'a' + 1), ScanCodeOfAscii(letter));
  }
  switch (key) {
    case SDLK_LEFTBRACKET: return Key(0x1B, 0x1A);
    case SDLK_BACKSLASH: return Key(0x1C, 0x2B);
    case SDLK_RIGHTBRACKET: return Key(0x1D, 0x1B);
    case SDLK_6: return Key(0x1E, 0x07);
    case SDLK_MINUS: return Key(0x1F, 0x0C);
    case SDLK_2: return Key(0, 0x03);
    case SDLK_SPACE: return Key(0x20, 0x39);
    default: return WindowKey{};
  }
}

}  // namespace

WindowKey MapWindowKey(SDL_Keycode key, std::uint16_t modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  // AltGr (the mode key) types characters of the layout; it is not Alt.
  const bool alt = (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_MODE) == 0;
  const bool numLock = (modifiers & KMOD_NUM) != 0;
  if (ShiftKey(key)) return KeyChange();

  if (PcKey named; NamedKey(key, numLock, named)) {
    if (alt && named == PcKey::F12) return Action(WindowKeyAction::ToggleSquarePixels);
    return Key(0, PcKeyScanCode(named, shift, ctrl, alt));
  }
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (alt) return Action(WindowKeyAction::ToggleFullScreen);
      return ctrl ? Key(0x0A, 0x1C) : Key(0x0D, 0x1C);
    case SDLK_ESCAPE:
      return alt ? Key(0, 0x01) : Key(0x1B, 0x01);
    case SDLK_BACKSPACE:
      if (alt) return Key(0, 0x0E);
      return ctrl ? Key(0x7F, 0x0E) : Key(0x08, 0x0E);
    case SDLK_TAB:
      if (alt) return Key(0, 0xA5);
      if (ctrl) return Key(0, 0x94);
      return shift ? Key(0, 0x0F) : Key(0x09, 0x0F);
    case SDLK_PAUSE:
      if (ctrl) return Break();  // Ctrl+Break
      return WindowKey{};
    default:
      break;
  }
  // Alt and Ctrl with a character key; SDL's key code of such a key is its
  // unshifted character.
  if (alt && key > 0x20 && key < 0x7F) {
    WindowKey result;
    if (AltKeyEvent(static_cast<std::uint8_t>(key), result.event)) result.action = WindowKeyAction::Event;
    return result;
  }
  if (ctrl) return CtrlKey(key);
  return WindowKey{};
}

WindowKey MapWindowKeyRelease() { return KeyChange(); }

int WindowWheelNotches(std::int32_t y, std::uint32_t direction) {
  // A turn away from the user is y > 0, unless the system flips the wheel.
  const std::int32_t away = direction == SDL_MOUSEWHEEL_FLIPPED ? -y : y;
  return -away;
}

void MapWindowText(std::string_view utf8, std::vector<InputEvent>& events) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t unit = 0;
    const std::size_t length = DecodeUtf8At(utf8, at, unit);
    if (length == 0) {
      ++at;  // not UTF-8: SDL hands over none such, but no byte is trusted
      continue;
    }
    at += length;
    const int code = UnicodeToCp437(unit);
    if (code < 0x20 || code == 0x7F) continue;  // control codes come from key events
    const auto ascii = static_cast<std::uint8_t>(code);
    events.push_back(PcKeyEvent(ascii, ScanCodeOfAscii(ascii)));
  }
}
