#include "platform/vt/input_decoder.h"

#include <cstdint>

#include "platform/machine/pc_keys.h"
#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace {

// A sequence longer than any the decoder knows is noise: drop it and start over.
constexpr std::size_t kLongestSequence = 32;

// The keys without a character as the decoder names them, in the order of
// PcKey, and one for no key.
enum NamedKey { kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete,
                kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12, kNoKey };
constexpr unsigned kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

void PushNamed(NamedKey key, unsigned modifiers, std::vector<InputEvent>& events) {
  if (key == kNoKey) return;
  const bool alt = (modifiers & (kAlt | kMeta)) != 0;
  events.push_back(PcKeyEvent(0, PcKeyScanCode(static_cast<PcKey>(key), (modifiers & kShift) != 0,
                                             (modifiers & kCtrl) != 0, alt)));
}

// A byte below 128 typed on its own.
void PushAscii(std::uint8_t c, std::vector<InputEvent>& events) {
  if (c == 3) {
    InputEvent event;
    event.kind = InputKind::Break;
    events.push_back(event);
  } else if (c == 0) {
    events.push_back(PcKeyEvent(0, 3));  // Ctrl+@ (Ctrl+Space)
  } else if (c == 0x7F) {
    events.push_back(PcKeyEvent(8, 0x0E));  // most terminals send DEL for Backspace
  } else if (c == 0x0A) {
    events.push_back(PcKeyEvent(0x0A, 0x24));  // Ctrl+J
  } else {
    events.push_back(PcKeyEvent(c, ScanCodeOfAscii(c)));
  }
}

// Esc and then a character: the terminal's way of sending Alt with it.
// Returns false when the PC has no Alt code for the character.
bool PushAlt(std::uint8_t c, std::vector<InputEvent>& events) {
  InputEvent event;
  if (!AltKeyEvent(c, event)) return false;
  events.push_back(event);
  return true;
}

// Parameters of a control sequence: up to four numbers, -1 when left out.
struct Parameters {
  char marker = 0;  // a private marker such as '<' or '?'
  int value[4] = {-1, -1, -1, -1};
  int count = 0;
  bool valid = true;
};

Parameters ParseParameters(std::string_view text) {
  Parameters p;
  if (!text.empty() && (text[0] == '<' || text[0] == '=' || text[0] == '>' || text[0] == '?')) {
    p.marker = text[0];
    text.remove_prefix(1);
  }
  if (text.empty()) return p;
  p.count = 1;
  for (char c : text) {
    if (c == ';') {
      if (p.count == 4) {
        p.valid = false;
        return p;
      }
      ++p.count;
    } else if (c >= '0' && c <= '9') {
      int& v = p.value[p.count - 1];
      v = (v < 0 ? 0 : v) * 10 + (c - '0');
      if (v > 99999) {
        p.valid = false;
        return p;
      }
    } else {
      p.valid = false;
      return p;
    }
  }
  return p;
}

// xterm's modifier parameter: 1 + the sum of the modifiers.
unsigned XtermModifiers(int parameter) { return parameter > 1 ? static_cast<unsigned>(parameter - 1) : 0; }

NamedKey LetterKey(char final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return kNoKey;
  }
}

// rxvt's lower-case arrows: Shift after CSI, Ctrl after SS3.
NamedKey RxvtArrow(char final) {
  switch (final) {
    case 'a': return kUp;
    case 'b': return kDown;
    case 'c': return kRight;
    case 'd': return kLeft;
    default: return kNoKey;
  }
}

// CSI number ~ (VT220, xterm, the Linux console, rxvt). rxvt's numbers 25
// and above are its shifted F3 to F10; its Shift+F1 and Shift+F2 send what
// xterm sends for F11 and F12, and keep xterm's meaning, the commoner one.
NamedKey TildeKey(int number, unsigned& modifiers) {
  switch (number) {
    case 1: case 7: return kHome;
    case 2: return kInsert;
    case 3: return kDelete;
    case 4: case 8: return kEnd;
    case 5: return kPageUp;
    case 6: return kPageDown;
    case 11: return kF1;
    case 12: return kF2;
    case 13: return kF3;
    case 14: return kF4;
    case 15: return kF5;
    case 17: return kF6;
    case 18: return kF7;
    case 19: return kF8;
    case 20: return kF9;
    case 21: return kF10;
    case 23: return kF11;
    case 24: return kF12;
    default: break;
  }
  constexpr std::pair<int, NamedKey> kShifted[] = {{25, kF3}, {26, kF4}, {28, kF5}, {29, kF6},
                                                   {31, kF7}, {32, kF8}, {33, kF9}, {34, kF10}};
  for (const auto& [code, key] : kShifted) {
    if (code == number) {
      modifiers |= kShift;
      return key;
    }
  }
  return kNoKey;
}

}  // namespace

static_assert(kNoKey == kPcKeyCount, "the decoder's keys follow PcKey");

void InputDecoder::Feed(std::string_view bytes, TimePoint now, std::vector<InputEvent>& events) {
  Expire(now, events);
  moveAt_ = kNoMove;
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastByte_ = now;
  Decode(false, events);
}

void InputDecoder::Expire(TimePoint now, std::vector<InputEvent>& events) {
  if (pending_.empty() || now - lastByte_ < kEscapeTimeout) return;
  moveAt_ = kNoMove;
  Decode(true, events);
}

void InputDecoder::Decode(bool final, std::vector<InputEvent>& events) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::size_t used = DecodeOne(std::string_view(pending_).substr(at), final, events);
    if (used == 0) break;
    at += used;
  }
  pending_.erase(0, at);
}

// Decodes the item at the start of `bytes` and returns its length, or 0 when
// it is not complete and more bytes may come. With `final` set no more will
// come, and the result is never 0.
std::size_t InputDecoder::DecodeOne(std::string_view bytes, bool final, std::vector<InputEvent>& events) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (skipping_) {
    if (lead >= 0x20 && lead <= 0x7E) {
      if (lead >= 0x40) skipping_ = false;
      return 1;
    }
    skipping_ = false;  // a control byte ends it and is read as itself
  }
  if (lead == 0x1B) return DecodeEscape(bytes, final, events);
  if (lead < 0x80) {
    PushAscii(lead, events);
    return 1;
  }
  // UTF-8: the character, then its CP437 code; what has none is dropped.
  char32_t unit = 0;
  if (const std::size_t length = DecodeUtf8At(bytes, 0, unit); length > 0) {
    const int code = UnicodeToCp437(unit);
    if (code >= 0x80) events.push_back(PcKeyEvent(static_cast<std::uint8_t>(code), 0));
    return length;
  }
  // No character here: the rest of it may be still to come, or it is broken;
  // a broken one goes with the continuation bytes that belong to it, and the
  // byte that cut it short is read anew.
  const std::size_t length = Utf8SequenceLength(lead);
  std::size_t end = 1;
  while (end < length && end < bytes.size() && (static_cast<std::uint8_t>(bytes[end]) & 0xC0) == 0x80) ++end;
  if (end == bytes.size() && end < length && !final) return 0;
  return end;
}

std::size_t InputDecoder::DecodeEscape(std::string_view bytes, bool final, std::vector<InputEvent>& events) {
  const InputEvent escape = PcKeyEvent(27, 1);
  if (bytes.size() == 1) {
    if (!final) return 0;
    events.push_back(escape);
    return 1;
  }
  const auto second = static_cast<std::uint8_t>(bytes[1]);
  if (second == '[') return DecodeCsi(bytes, final, false, events);
  if (second == 'O') return DecodeSs3(bytes, final, false, events);
  if (second == 0x1B) {
    // Esc Esc [ ... is rxvt's Alt with a key's sequence; Esc Esc alone is two Escs.
    if (bytes.size() == 2) {
      if (!final) return 0;
      events.push_back(escape);
      return 1;
    }
    const char third = bytes[2];
    if (third == '[' || third == 'O') {
      const std::string_view inner = bytes.substr(1);
      const std::size_t used = third == '[' ? DecodeCsi(inner, final, true, events)
                                            : DecodeSs3(inner, final, true, events);
      return used == 0 ? 0 : used + 1;
    }
    events.push_back(escape);
    return 1;
  }
  if (PushAlt(second, events)) return 2;
  // Esc before a character with no Alt code: the Esc, then the character.
  events.push_back(escape);
  return 1;
}

std::size_t InputDecoder::DecodeCsi(std::string_view bytes, bool final, bool alt, std::vector<InputEvent>& events) {
  if (bytes.size() == 2) {
    if (!final) return 0;
    PushAlt('[', events);  // Alt+[ typed at the end of a burst
    return 2;
  }
  if (bytes[2] == '[') {
    // The Linux console's F1 to F5: CSI [ A to CSI [ E.
    if (bytes.size() == 3) return final ? 3 : 0;
    const char key = bytes[3];
    if (key >= 'A' && key <= 'E') PushNamed(static_cast<NamedKey>(kF1 + (key - 'A')), alt ? kAlt : 0u, events);
    return 4;
  }
  if (bytes[2] == 'M') {
    // The old X10 mouse report, three bytes offset by 32, from terminals
    // that ignore the request for SGR reports.
    if (bytes.size() < 6) return final ? bytes.size() : 0;
    const int button = static_cast<std::uint8_t>(bytes[3]) - 32;
    const int column = static_cast<std::uint8_t>(bytes[4]) - 32;
    const int row = static_cast<std::uint8_t>(bytes[5]) - 32;
    if (button >= 0 && (button & (64 | 128)) == 64) {
      WheelReport(button, events);
    } else if (button >= 0 && !(button & 64)) {
      const bool release = (button & 3) == 3;
      MouseReport(release ? -1 : (button & 3), column, row, !release, (button & 32) != 0, events);
    }
    return 6;
  }
  std::size_t end = 2;
  for (;; ++end) {
    if (end >= kLongestSequence) {
      skipping_ = true;  // the rest of it, up to its final byte, goes too
      return end;
    }
    if (end >= bytes.size()) return final ? bytes.size() : 0;
    const auto c = static_cast<std::uint8_t>(bytes[end]);
    if (c < 0x20 || c > 0x7E) return end;  // a control byte breaks the sequence off; it is read anew
    if ((c >= 0x40 && c <= 0x7E) || c == '$') break;
  }
  const char last = bytes[end];
  const std::size_t length = end + 1;
  const std::string_view body = bytes.substr(2, end - 2);
  const Parameters p = ParseParameters(body);
  if (!p.valid) return length;
  const unsigned altBit = alt ? kAlt : 0u;
  if (p.marker == '<') {
    if ((last == 'M' || last == 'm') && p.count == 3 && p.value[0] >= 0 && p.value[1] > 0 && p.value[2] > 0) {
      const int b = p.value[0];
      if ((b & (64 | 128)) == 64) {
        if (last == 'M') WheelReport(b, events);  // a notch has no release, but a terminal may send one
      } else if (!(b & (64 | 128))) {  // the extra buttons are not the PC's
        const bool press = last == 'M';
        const bool motion = (b & 32) != 0;
        const int button = (b & 3) == 3 ? -1 : (b & 3);
        MouseReport(button, p.value[1], p.value[2], press, motion, events);
      }
    }
    return length;
  }
  if (p.marker != 0) return length;  // replies to queries the program never sends
  switch (last) {
    case '~':
    case '$':
    case '^':
    case '@': {
      unsigned modifiers = altBit;
      if (last == '$') modifiers |= kShift;
      if (last == '^') modifiers |= kCtrl;
      if (last == '@') modifiers |= kShift | kCtrl;
      if (last == '~' && p.count >= 2) modifiers |= XtermModifiers(p.value[1]);
      const NamedKey key = TildeKey(p.value[0], modifiers);
      PushNamed(key, modifiers, events);
      return length;
    }
    case 'Z':
      events.push_back(PcKeyEvent(0, 0x0F));  // Shift+Tab
      return length;
    default:
      break;
  }
  // A cursor position report (CSI row ; column R) reads as F3 with
  // modifiers, which always come as CSI 1 ; m R: a first number other than
  // 1 is a report, never a key.
  if (last == 'R' && p.value[0] >= 0 && p.value[0] != 1) return length;
  if (const NamedKey key = LetterKey(last); key != kNoKey) {
    const int modifier = p.count >= 2 ? p.value[1] : -1;
    PushNamed(key, altBit | XtermModifiers(modifier), events);
    return length;
  }
  if (const NamedKey key = RxvtArrow(last); key != kNoKey && p.count == 0) {
    PushNamed(key, altBit | kShift, events);
  }
  return length;
}

std::size_t InputDecoder::DecodeSs3(std::string_view bytes, bool final, bool alt, std::vector<InputEvent>& events) {
  if (bytes.size() == 2) {
    if (!final) return 0;
    PushAlt('O', events);  // Alt+O typed at the end of a burst
    return 2;
  }
  // Some terminals put the modifier between SS3 and the letter (SS3 5 A).
  std::size_t end = 2;
  int modifier = -1;
  for (;; ++end) {
    if (end >= bytes.size()) return final ? bytes.size() : 0;
    const char c = bytes[end];
    if (c < '0' || c > '9' || end >= 6) break;
    modifier = (modifier < 0 ? 0 : modifier) * 10 + (c - '0');
  }
  const auto last = static_cast<std::uint8_t>(bytes[end]);
  if (last < 0x40 || last > 0x7E) return end;  // not a sequence after all; read the byte anew
  const unsigned altBit = alt ? kAlt : 0u;
  if (const NamedKey key = LetterKey(static_cast<char>(last)); key != kNoKey) {
    PushNamed(key, altBit | XtermModifiers(modifier), events);
  } else if (const NamedKey arrow = RxvtArrow(static_cast<char>(last)); arrow != kNoKey) {
    PushNamed(arrow, altBit | kCtrl, events);
  } else if (last == 'M') {
    events.push_back(PcKeyEvent(13, 0x1C));  // Enter on the keypad
  }
  return end + 1;
}

// A report of the wheel's buttons, 64 and up: 64 a notch up, 65 one down;
// 66 and 67, the wheel tilted sideways, are nothing the PC had. Modifier
// bits (4 Shift, 8 Alt, 16 Ctrl) and the motion bit do not change the notch.
void InputDecoder::WheelReport(int button, std::vector<InputEvent>& events) {
  const int which = button & 3;
  if (which > 1) return;
  InputEvent event;
  event.kind = InputKind::Wheel;
  event.notches = which == 0 ? -1 : 1;
  events.push_back(event);
  moveAt_ = kNoMove;
}

// A mouse report: `button` 0 left, 1 middle, 2 right, -1 none named. The
// decoder keeps which buttons are down, since a report names one button.
// A report that leaves the buttons as they were only moves the pointer, and
// a run of those comes out as its last one: a moving mouse sends dozens a
// second, and only where it ended up matters.
void InputDecoder::MouseReport(int button, int column, int row, bool press, bool motion,
                               std::vector<InputEvent>& events) {
  if (column < 1 || row < 1) return;
  const bool before[3] = {left_, middle_, right_};
  if (button < 0) {
    // A release without a button (X10), or a move with none down: nothing is held.
    if (!press || motion) left_ = middle_ = right_ = false;
  } else {
    bool& held = button == 0 ? left_ : button == 1 ? middle_ : right_;
    held = press;  // a move with a button down also tells that it is down
  }
  const bool moveOnly = before[0] == left_ && before[1] == middle_ && before[2] == right_;
  if (moveOnly && moveAt_ != kNoMove && moveAt_ + 1 == events.size()) {
    events.back().column = column;
    events.back().row = row;
    return;
  }
  InputEvent event;
  event.kind = InputKind::Mouse;
  event.column = column;
  event.row = row;
  event.left = left_;
  event.middle = middle_;
  event.right = right_;
  events.push_back(event);
  moveAt_ = moveOnly ? events.size() - 1 : kNoMove;
}
