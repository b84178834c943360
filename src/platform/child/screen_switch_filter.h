// Watches the bytes of a child on their way to the user's terminal for the
// private modes that the relay answers itself. The switches to and from
// the alternate screen (modes 47, 1047, 1049) are taken out: the program
// already runs on the terminal's alternate screen, and a child leaving "its"
// alternate screen there would uncover the user's own screen from before
// the program started. The relay draws the child's screen whole from
// libvterm instead, which keeps both screens. Autowrap (mode 7) passes and
// is noted, so that a redraw leaves it as the child set it.
#pragma once

#include <string>
#include <string_view>

class ScreenSwitchFilter {
 public:
  // Appends to `out` the bytes to pass on. True when a screen switch was
  // taken out (the caller then draws the child's screen whole). A sequence
  // cut by the end of `bytes` is held until the next call completes it.
  bool Feed(std::string_view bytes, std::string& out);
  bool autowrap() const { return autowrap_; }

 private:
  bool Finish(char final, std::string& out);

  enum class State { kGround, kEscape, kSequence } state_ = State::kGround;
  std::string held_;  // the sequence so far, from its ESC
  bool autowrap_ = true;
};
