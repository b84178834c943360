#include "platform/child/screen_switch_filter.h"

#include <cstring>
#include <vector>

namespace {

// A control sequence longer than this is nothing the filter acts on: it
// passes as it is, and the memory held stays small.
constexpr std::size_t kLongestHeld = 64;

bool IsScreenSwitch(std::string_view mode) { return mode == "47" || mode == "1047" || mode == "1049"; }

}  // namespace

bool ScreenSwitchFilter::Finish(char final, std::string& out) {
  held_ += final;
  // "ESC [ ? modes h" or "... l": the private mode set and reset.
  if ((final != 'h' && final != 'l') || held_.size() < 4 || held_[2] != '?') {
    out += held_;
    return false;
  }
  const std::string_view modes(held_.data() + 3, held_.size() - 4);
  std::vector<std::string_view> kept;
  bool switched = false;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = std::min(modes.find(';', at), modes.size());
    const std::string_view mode = modes.substr(at, end - at);
    if (IsScreenSwitch(mode)) {
      switched = true;
    } else {
      if (mode == "7") autowrap_ = final == 'h';
      kept.push_back(mode);
    }
    if (end >= modes.size()) break;
    at = end + 1;
  }
  if (!switched) {
    out += held_;
    return false;
  }
  if (!kept.empty()) {
    out += "\x1b[?";
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (i) out += ';';
      out += kept[i];
    }
    out += final;
  }
  return true;
}

bool ScreenSwitchFilter::Feed(std::string_view bytes, std::string& out) {
  bool switched = false;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (state_ == State::kGround) {
      const void* escape = std::memchr(bytes.data() + at, 0x1b, bytes.size() - at);
      const std::size_t end = escape ? static_cast<const char*>(escape) - bytes.data() : bytes.size();
      out.append(bytes.data() + at, end - at);
      at = end;
      if (at == bytes.size()) break;
      held_.assign(1, '\x1b');
      state_ = State::kEscape;
      ++at;
      continue;
    }
    const char c = bytes[at++];
    if (state_ == State::kEscape) {
      held_ += c;
      if (c == '[') {
        state_ = State::kSequence;
      } else {
        out += held_;
        held_.clear();
        state_ = State::kGround;
      }
      continue;
    }
    // Inside "ESC [": parameters and intermediates up to the final byte.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\x1b') {
      // A new escape cuts the sequence short: what was held goes on as it is.
      out += held_;
      held_.assign(1, '\x1b');
      state_ = State::kEscape;
    } else if (byte >= 0x40 && byte <= 0x7e) {
      switched = Finish(c, out) || switched;
      held_.clear();
      state_ = State::kGround;
    } else if (byte < 0x20 || byte > 0x7e || held_.size() >= kLongestHeld) {
      // A control inside a sequence, or one too long to be ours: it goes on as it is.
      held_ += c;
      out += held_;
      held_.clear();
      state_ = State::kGround;
    } else {
      held_ += c;
    }
  }
  return switched;
}
