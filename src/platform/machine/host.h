// The host is the one part of the program that touches the outside world:
// it shows the screen model, hands over input, tells the time and sounds the
// speaker. The terminal host does this for a user; the scripted host does it
// for tests on a virtual clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/screen_model.h"

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Milliseconds = std::chrono::milliseconds;

enum class InputKind {
  Key,    // a key press: `ascii` and `scan` as the PC keyboard BIOS gives them
  Mouse,  // the pointer is now on `column`, `row` with these buttons down
  Wheel,  // the mouse wheel turned `notches` notches: below 0 away from the user (up), above 0 towards
  // A key went down or up without giving a key code: a shift key (Shift,
  // Ctrl, Alt) alone, or any key let go. The keyboard interrupt hears it,
  // as a PC's does; nothing goes into the key buffer.
  KeyChange,
  Break,  // Ctrl-C or Ctrl-Break
  Quit,   // the process was told to end (SIGTERM, SIGHUP): `code` is the exit code
};

struct InputEvent {
  InputKind kind = InputKind::Key;
  std::uint8_t ascii = 0;  // 0 for keys without a character code
  std::uint8_t scan = 0;
  int column = 1, row = 1;  // 1-based screen cell of the pointer
  // A host that sees the pointer finer than a cell gives the mouse driver's
  // pixel (640 x 200 space) instead; -1 when it does not.
  int pixelX = -1, pixelY = -1;
  bool left = false, right = false, middle = false;
  int notches = 0;
  int code = 0;
};

// What a host needs to draw one frame.
struct Frame {
  const ScreenModel& screen;
  bool pointerVisible;       // the mouse driver shows its pointer
  int pointerColumn, pointerRow;
};

// A program to run as a child on the user's terminal: the file at `path`
// (never looked up on a search path) with these arguments, argument 0
// included, and the program's own environment.
struct ChildCommand {
  std::string path;
  std::vector<std::string> arguments;
};

struct ChildResult {
  // 0 when the child was started and has ended; otherwise the code of the
  // failure (platform/machine/exec_error.h).
  int errorCode = 0;
  // SIGINT, SIGTERM or SIGHUP when the program was told to end while the
  // child ran (the child's session has been ended then); 0 otherwise.
  int endingSignal = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  virtual TimePoint Now() = 0;
  // Sleeps until `deadline` or until input may have arrived, whichever is first.
  virtual void WaitUntil(TimePoint deadline) = 0;
  // Appends the input that has arrived; never blocks.
  virtual void ReadInput(std::vector<InputEvent>& events) = 0;
  // Shows the frame. Called at most about every 16 ms while output keeps
  // coming, and at once when the program waits with a changed screen; a
  // host diffs it against what it shows and draws only the changes.
  virtual void Present(const Frame& frame) = 0;
  virtual void Bell() = 0;
  virtual void SpeakerTone(unsigned hz) = 0;
  virtual void SpeakerOff() = 0;
  // Mouse reporting: switched on only while the program polls the mouse,
  // so that the terminal's own selection works otherwise.
  virtual void SetMouseReporting(bool on) = 0;
  // Whether this host can report the mouse at all.
  virtual bool CanReportMouse() = 0;
  // Lends the terminal to a child until it ends: the program's drawing and
  // mouse reporting pause, `frame` is what the terminal shows when the child
  // starts. A host without a terminal to lend starts nothing.
  virtual ChildResult RunChild(const ChildCommand& command, const Frame& frame);
};

// The host that the console operations use. The program installs one at
// start-up; tests install a scripted host.
void InstallHost(Host* host);
Host& CurrentHost();
bool HostInstalled();
