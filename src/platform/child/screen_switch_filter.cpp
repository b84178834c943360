#include "platform/child/screen_switch_filter.h"

#include <string_view>
#include <vector>

namespace {

// A control sequence longer than this is none that a program means: it is
// dropped whole (and the child's screen drawn again), so that what is held
// stays small.
constexpr std::size_t kLongestHeld = 512;
// No mode has a larger number; a terminal may read a larger one as any
// number at all (some let it wrap), so it never passes.
constexpr unsigned long kLargestMode = 65535;

constexpr unsigned char kEsc = 0x1b, kCan = 0x18, kSub = 0x1a, kDel = 0x7f, kBel = 0x07;
// The first byte of the UTF-8 form of the C1 controls from U+0080 to U+00BF.
constexpr unsigned char kC1Lead = 0xc2;
constexpr unsigned char kC1Csi = 0x9b;

bool IsScreenSwitch(unsigned long mode) { return mode == 47 || mode == 1047 || mode == 1049; }

// A C0 control that a terminal carries out wherever it comes, also inside
// a sequence, which then goes on.
bool IsExecuted(unsigned char c) { return c < 0x20 && c != kEsc && c != kCan && c != kSub; }

// Everything a full reset does but leave the alternate screen: pen, scroll
// region, origin and insert modes, keypad and cursor keys, reverse screen,
// every mouse and focus report, bracketed paste, the character sets,
// autowrap on, the cursor shown in its own shape; the tab stops and the
// screen follow.
constexpr std::string_view kResetModes =
    "\x1b[0m\x1b[r\x1b[?6l\x1b[4l\x1b>\x1b[?1l\x1b[?5l"
    "\x1b[?9l\x1b[?1000l\x1b[?1001l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l\x1b[?1004l"
    "\x1b[?2004l\x1b(B\x1b)B\x0f\x1b[?7h\x1b[?25h\x1b[0 q";

}  // namespace

void ScreenSwitchFilter::AppendReset(std::string& out) const {
  out += kResetModes;
  // Tab stops every eighth column, as a reset leaves them.
  out += "\x1b[3g\r";
  for (int column = 9; column <= columns_; column += 8) out += "\x1b[8C\x1bH";
  out += "\x1b[H\x1b[2J";
}

bool ScreenSwitchFilter::Feed(std::string_view bytes, std::string& out) {
  bool switched = false;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (state_ == State::kGround) {
      // Text passes in runs, up to the next byte that may start something.
      const std::size_t end = std::min(bytes.find_first_of("\x1b\xc2", at), bytes.size());
      out.append(bytes.data() + at, end - at);
      at = end;
      if (at == bytes.size()) break;
    }
    Take(static_cast<unsigned char>(bytes[at++]), out, switched);
  }
  return switched;
}

void ScreenSwitchFilter::Take(unsigned char c, std::string& out, bool& switched) {
  if (state_ == State::kLead) {
    state_ = leadFrom_;
    if (c == kC1Csi) {
      held_.assign({static_cast<char>(kC1Lead), static_cast<char>(kC1Csi)});
      state_ = State::kSequence;
      return;
    }
    out += static_cast<char>(kC1Lead);  // a character's first byte; the next is read as usual
  }
  // Whatever is open, ESC starts a new escape and CAN and SUB cancel: a
  // sequence cut short by them does nothing on a terminal, so none of it
  // is passed.
  if (c == kEsc && state_ != State::kString) {
    held_.assign(1, static_cast<char>(kEsc));
    state_ = State::kEscape;
    return;
  }
  if (c == kCan || c == kSub) {
    held_.clear();
    out += static_cast<char>(c);
    state_ = State::kGround;
    return;
  }
  switch (state_) {
    case State::kLead:  // taken above
    case State::kGround:
      if (c == kC1Lead) {
        leadFrom_ = State::kGround;
        state_ = State::kLead;
      } else {
        out += static_cast<char>(c);
      }
      return;
    case State::kString:
    case State::kStringEscape:
      // A string's text is passed as it is; it ends with ST (ESC \) or, as
      // terminals take it, BEL. An ESC that no backslash follows ends it as
      // well and starts an escape, which is read as any other.
      if (state_ == State::kStringEscape) {
        if (c == '\\') {
          out += "\x1b\\";
          state_ = State::kGround;
          return;
        }
        held_.assign(1, static_cast<char>(kEsc));
        state_ = State::kEscape;
        Take(c, out, switched);
        return;
      }
      if (c == kEsc) {
        state_ = State::kStringEscape;
        return;
      }
      if (c == kC1Lead) {
        // U+009B ends a string and starts a sequence for a terminal that
        // takes C1 controls in UTF-8.
        leadFrom_ = State::kString;
        state_ = State::kLead;
        return;
      }
      out += static_cast<char>(c);
      if (c == kBel) state_ = State::kGround;
      return;
    case State::kEscape:
    case State::kSequence:
    case State::kTooLong:
      break;
  }
  if (IsExecuted(c)) {
    out += static_cast<char>(c);
    return;
  }
  if (c == kDel) return;  // ignored inside a sequence
  if (c >= 0x80) {
    // No byte of a sequence: it breaks the sequence off, unpassed, and is
    // read anew.
    held_.clear();
    state_ = State::kGround;
    Take(c, out, switched);
    return;
  }
  if (state_ == State::kEscape) {
    if (c < 0x30) {
      if (held_.size() < kLongestHeld) {
        held_ += static_cast<char>(c);  // an intermediate
      } else {
        held_.clear();
        state_ = State::kTooLong;
      }
      return;
    }
    EndEscape(c, out, switched);
    return;
  }
  if (c < 0x40) {
    // Parameters, private markers and intermediates.
    if (state_ == State::kSequence && held_.size() >= kLongestHeld) {
      held_.clear();
      state_ = State::kTooLong;
    }
    if (state_ == State::kSequence) held_ += static_cast<char>(c);
    return;
  }
  if (state_ == State::kTooLong) {
    switched = true;  // whatever it did, libvterm alone has seen it
    state_ = State::kGround;
    return;
  }
  EndSequence(c, out, switched);
}

void ScreenSwitchFilter::EndEscape(unsigned char final, std::string& out, bool& switched) {
  state_ = State::kGround;
  if (held_.size() == 1) {
    switch (final) {
      case '[':
        held_ += '[';
        state_ = State::kSequence;
        return;
      case ']':
      case 'P':
      case 'X':
      case '^':
      case '_':
        out += held_;
        out += static_cast<char>(final);
        state_ = State::kString;
        return;
      case 'c':
        AppendReset(out);
        switched = true;
        return;
      default:
        break;
    }
  }
  // ESC % picks the character encoding: only UTF-8 (ESC % G) passes.
  if (held_.size() >= 2 && held_[1] == '%' && !(held_.size() == 2 && final == 'G')) return;
  out += held_;
  out += static_cast<char>(final);
}

void ScreenSwitchFilter::EndSequence(unsigned char final, std::string& out, bool& switched) {
  state_ = State::kGround;
  const std::string_view body = std::string_view(held_).substr(2);
  const bool modes = final == 'h' || final == 'l' || final == 's' || final == 'r';
  if (!modes || body.find('?') == std::string_view::npos) {
    out += held_;
    out += static_cast<char>(final);
    return;
  }
  // A private mode set, reset, save or restore. One of an odd shape (a
  // second marker, an intermediate) is read by each terminal its own way:
  // it never passes.
  if (body[0] != '?' || body.find_first_not_of("0123456789;:", 1) != std::string_view::npos) {
    switched = true;
    return;
  }
  std::vector<std::string_view> kept;
  bool takenOut = false;
  for (std::size_t at = 1;;) {
    const std::size_t end = std::min(body.find(';', at), body.size());
    const std::string_view parameter = body.substr(at, end - at);
    // Its number is what comes before any sub-parameter.
    const std::string_view number = parameter.substr(0, parameter.find(':'));
    unsigned long mode = 0;
    for (char digit : number) {
      mode = mode * 10 + static_cast<unsigned long>(digit - '0');
      if (mode > kLargestMode) break;
    }
    if (IsScreenSwitch(mode) || mode > kLargestMode) {
      takenOut = true;
    } else {
      kept.push_back(parameter);
    }
    if (end >= body.size()) break;
    at = end + 1;
  }
  if (!takenOut) {
    out += held_;
    out += static_cast<char>(final);
    return;
  }
  switched = true;
  if (kept.empty()) return;
  out += "\x1b[?";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) out += ';';
    out += kept[i];
  }
  out += static_cast<char>(final);
}
