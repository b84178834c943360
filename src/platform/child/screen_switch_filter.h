// Watches the bytes of a child on their way to the user's terminal and
// takes out what would switch the terminal's screen. The program already
// runs on the terminal's alternate screen, and a child leaving "its"
// alternate screen there would uncover the user's own screen from before
// the program started, which the program then draws over. The relay draws
// the child's screen whole from libvterm instead, which keeps both screens.
//
// The bytes are read by a terminal's own rules (a VT parser's states), so
// that no form a terminal would carry out gets past: parameters of any
// number and length, leading zeros, controls inside a sequence (carried
// out there and then, the sequence going on), CAN and SUB cancelling, ESC
// starting over, the UTF-8 form of CSI. Taken out are the private modes 47,
// 1047 and 1049 in any list of set, reset, save and restore, and the full
// reset (ESC c), whose other effects are carried out in its place. The
// terminal's character encoding is never switched away from UTF-8, which
// the program's drawing needs (and under which a lone C1 byte is no
// control). Everything else passes byte for byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class ScreenSwitchFilter {
 public:
  // `columns` is the terminal's width, for the tab stops a reset puts back.
  explicit ScreenSwitchFilter(int columns) : columns_(columns) {}
  void Resize(int columns) { columns_ = columns; }

  // Appends to `out` the bytes to pass on. True when something was taken
  // out that changes the screen (the caller then draws the child's screen
  // whole). A sequence cut by the end of `bytes` is held until the next call
  // completes it; what is held never grows past a few hundred bytes.
  bool Feed(std::string_view bytes, std::string& out);
  // No sequence or string is open: the stream stands between two items.
  bool AtGround() const { return state_ == State::kGround; }

 private:
  enum class State {
    kGround,
    kLead,      // 0xC2, which may start the UTF-8 form of CSI (U+009B)
    kEscape,    // ESC and its intermediates so far
    kSequence,  // a control sequence, held
    kTooLong,   // a control sequence longer than any real one: dropped
    kString,    // OSC, DCS, SOS, PM, APC: passed, up to their end
    kStringEscape,
  };
  void Take(unsigned char c, std::string& out, bool& switched);
  void EndEscape(unsigned char final, std::string& out, bool& switched);
  void EndSequence(unsigned char final, std::string& out, bool& switched);
  void AppendReset(std::string& out) const;

  State state_ = State::kGround;
  State leadFrom_ = State::kGround;  // where a 0xC2 that starts no CSI goes back to
  std::string held_;  // the escape or sequence so far, its introducer included
  int columns_;
};
