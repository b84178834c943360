#include "platform/terminal/pty_relay.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/child/child_process.h"
#include "platform/child/child_screen.h"
#include "platform/child/screen_switch_filter.h"
#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "platform/machine/signals.h"
#include "platform/machine/write_all.h"
#include "platform/vt/renderer.h"

namespace {

// Everything a child may leave set on the terminal, back to the program's
// way: pen, scroll region, origin and insert modes, keypad and cursor keys,
// every mouse and focus report, bracketed paste, the character sets,
// reverse screen; autowrap off as the renderer needs it.
constexpr std::string_view kResetModes =
    "\x1b[0m\x1b[r\x1b[?6l\x1b[4l\x1b>\x1b[?1l\x1b[?5l"
    "\x1b[?9l\x1b[?1000l\x1b[?1001l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l\x1b[?1004l"
    "\x1b[?2004l\x1b(B\x1b)B\x0f\x1b[?7l";
// The child starts with the terminal's usual modes: autowrap on, the pen
// the terminal's own.
constexpr std::string_view kChildModes = "\x1b[0m\x1b[?7h";
// The program's own way of drawing, for its screen over the child's: the
// whole screen to draw on, cursor places from its top left, autowrap off,
// and none of the child's mouse reports.
constexpr std::string_view kProgramDrawing =
    "\x1b[r\x1b[?6l\x1b[?7l"
    "\x1b[?9l\x1b[?1000l\x1b[?1001l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l";
// After the child, the program asks the terminal for its device attributes
// and drops what the terminal sends before the answer: the answers to the
// child's own questions that came too late for it. A terminal that does not
// answer is waited for this long.
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::chrono::milliseconds kLateAnswersWait{500};
constexpr std::chrono::milliseconds kHangUpGrace{1000};
constexpr std::size_t kReadSize = 65536;
// User input the child has not taken yet; beyond this, keys are dropped
// rather than kept without bound.
constexpr std::size_t kMostPendingInput = 1 << 20;

// Finds the end of a primary device attributes answer, CSI ? numbers c,
// among the bytes a terminal sends.
class DeviceAttributesAnswer {
 public:
  // True when `c` ends the answer.
  bool Take(unsigned char c) {
    if (c == 0x1b) {
      at_ = 1;
    } else if (at_ == 1) {
      at_ = c == '[' ? 2 : 0;
    } else if (at_ == 2) {
      at_ = c == '?' ? 3 : 0;
    } else if (at_ == 3) {
      if (c == 'c') return true;
      if (!((c >= '0' && c <= '9') || c == ';')) at_ = 0;
    }
    return false;
  }

 private:
  int at_ = 0;  // 0 outside, 1 after ESC, 2 after CSI, 3 in its numbers
};

// Takes SGR mouse reports (CSI < b ; x ; y M or m) out of `bytes`; returns
// the length left.
std::size_t DropMouseReports(char* bytes, std::size_t length) {
  std::size_t kept = 0;
  for (std::size_t at = 0; at < length;) {
    if (length - at >= 3 && bytes[at] == '\x1b' && bytes[at + 1] == '[' && bytes[at + 2] == '<') {
      std::size_t end = at + 3;
      while (end < length && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
      if (end < length && (bytes[end] == 'M' || bytes[end] == 'm')) {
        at = end + 1;
        continue;
      }
    }
    bytes[kept++] = bytes[at++];
  }
  return kept;
}

winsize TerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    size.ws_col = 80;
    size.ws_row = 25;
  }
  return size;
}

class Relay {
 public:
  Relay(RelayTerminal& terminal, const winsize& size)
      : terminal_(terminal), size_(size), screen_(size.ws_col, size.ws_row), filter_(size.ws_col) {}

  ChildResult Run(const ChildCommand& command, const Frame& frame);

 private:
  void Write(std::string_view bytes) {
    if (outputOpen_ && WriteAll(terminal_.output, bytes.data(), bytes.size()) != 0) outputOpen_ = false;
  }
  void ShowFirstFrame(const Frame& frame);
  void FromChild();
  void FromUser();
  void ToChild();
  void AfterTicks();
  void Cover();
  void Uncover();
  void Resized();
  void Loop();
  void EndSession(int signal);
  void Drain();
  void DropLateAnswers();

  RelayTerminal& terminal_;
  winsize size_;
  ChildScreen screen_;
  ScreenSwitchFilter filter_;
  ChildProcess child_;
  std::string passed_, redraw_, frameBytes_, pendingInput_;
  bool outputOpen_ = true, inputOpen_ = true;
  bool terminalLetGo_ = false;  // no process holds the child's terminal open
  // The program's screen is on the terminal instead of the child's.
  bool covered_ = false;
  std::uint64_t generationSeen_ = 0;
  int endingSignal_ = 0;
};

// The terminal shows the program's last frame; libvterm is given the same
// bytes, so that both agree from the child's first byte.
void Relay::ShowFirstFrame(const Frame& frame) {
  screen_.Feed("\x1b[?7l");
  terminal_.renderer.Invalidate();
  frameBytes_.clear();
  terminal_.renderer.Render(frame, Clock::now(), frameBytes_);
  // A hidden cursor is not moved by the renderer; the child's output starts
  // where the program's last output ended, shown or not.
  const Renderer& renderer = terminal_.renderer;
  if (renderer.PictureColumns() > 0) {
    frameBytes_ += "\x1b[" + std::to_string(renderer.PictureTop() + frame.screen.cursorRow) + ';' +
                   std::to_string(renderer.CursorColumnOf(frame.screen.cursorColumn)) + 'H';
  }
  frameBytes_ += kChildModes;
  Write(frameBytes_);
  screen_.Feed(frameBytes_);
  screen_.NoteModes();
}

void Relay::FromChild() {
  char buffer[kReadSize];
  const ssize_t n = read(child_.master(), buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // Every holder of the child's terminal has closed it: only its end is
    // left to wait for. The terminal stays open meanwhile (closing it would
    // hang the child up).
    terminalLetGo_ = true;
    return;
  }
  const std::string_view bytes(buffer, static_cast<std::size_t>(n));
  screen_.Feed(bytes);
  passed_.clear();
  const bool switched = filter_.Feed(bytes, passed_);
  if (filter_.AtGround()) screen_.NoteModes();
  if (covered_) return;  // held back: libvterm has it all
  // The modes the bytes set must reach the terminal also when the screen
  // they were written for is then drawn whole over them.
  Write(passed_);
  if (switched) {
    redraw_.clear();
    screen_.AppendRedraw(redraw_);
    Write(redraw_);
  }
}

void Relay::FromUser() {
  char buffer[4096];
  const ssize_t n = read(terminal_.input, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // The terminal hung up without a SIGHUP reaching us: end as if it had.
    inputOpen_ = false;
    endingSignal_ = SIGHUP;
    return;
  }
  DeliverChildKeys();
  generationSeen_ = gScreenGeneration;  // the saver's put-back is not the child's concern
  std::size_t length = static_cast<std::size_t>(n);
  if (covered_) {
    // The program's mouse reports, while its screen showed, were the
    // program's: they end the saver and reach no one.
    if (!terminal_.mouseOn.empty()) length = DropMouseReports(buffer, length);
    Uncover();
  }
  // A child that has let go of its terminal but runs on can hear nothing
  // more; Ctrl-C then ends its session, so that the program never waits
  // for it without a way out.
  if (terminalLetGo_ && std::memchr(buffer, 3, length)) {
    child_.HangUp(kHangUpGrace);
    return;
  }
  if (!terminalLetGo_ && pendingInput_.size() < kMostPendingInput) pendingInput_.append(buffer, length);
  ToChild();
}

void Relay::ToChild() {
  while (!pendingInput_.empty() && !terminalLetGo_) {
    const ssize_t n = write(child_.master(), pendingInput_.data(), pendingInput_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (errno != EAGAIN) pendingInput_.clear();
      return;
    }
    pendingInput_.erase(0, static_cast<std::size_t>(n));
  }
}

// A hook drew on the program's screen: that is what the terminal shows now.
void Relay::AfterTicks() {
  if (gScreenGeneration == generationSeen_) return;
  generationSeen_ = gScreenGeneration;
  if (!covered_) {
    covered_ = true;
    Cover();
    return;
  }
  frameBytes_.clear();
  terminal_.renderer.Render(Frame{Screen(), false, 0, 0}, Clock::now(), frameBytes_);
  Write(frameBytes_);
}

// The program's screen is drawn whole again (the terminal was resized, or
// was the shell's while the program was stopped).
void Relay::Cover() {
  Write(kProgramDrawing);
  Write(terminal_.mouseOn);
  terminal_.renderer.Invalidate();
  frameBytes_.clear();
  terminal_.renderer.Render(Frame{Screen(), false, 0, 0}, Clock::now(), frameBytes_);
  Write(frameBytes_);
}

// The child's screen and modes come back as libvterm holds them.
void Relay::Uncover() {
  covered_ = false;
  redraw_.clear();
  screen_.AppendRedraw(redraw_);
  Write(redraw_);
}

void Relay::Resized() {
  size_ = TerminalSize(terminal_.output);
  terminal_.renderer.Resize(size_.ws_col, size_.ws_row);
  screen_.Resize(size_.ws_col, size_.ws_row);
  filter_.Resize(size_.ws_col);
  if (child_.master() >= 0) ioctl(child_.master(), TIOCSWINSZ, &size_);  // the child hears SIGWINCH
  if (covered_) Cover();
}

void Relay::Loop() {
  while (!child_.Ended()) {
    DrainSignalWake();
    if (const int signal = TakeTerminationSignal(); signal != 0) endingSignal_ = signal;
    if (endingSignal_ != 0) return;
    const bool continued = TakeContinued();
    if (TakeResize()) Resized();
    if (continued) {
      // Stopped and continued: the terminal was the shell's meanwhile.
      if (covered_) {
        Cover();
      } else {
        Uncover();
      }
    }
    DeliverDueTicks();
    AfterTicks();

    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(NextTickDue() - CurrentHost().Now());
    const int timeout = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 100));
    pollfd fds[3] = {
        {SignalWakeDescriptor(), POLLIN, 0},
        {inputOpen_ ? terminal_.input : -1, POLLIN, 0},
        {terminalLetGo_ ? -1 : child_.master(), static_cast<short>(POLLIN | (pendingInput_.empty() ? 0 : POLLOUT)), 0},
    };
    if (poll(fds, 3, timeout) <= 0) continue;
    if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) FromChild();
    if (fds[2].revents & POLLOUT) ToChild();
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) FromUser();
  }
}

// What the child wrote before it ended still reaches the terminal.
void Relay::Drain() {
  for (int reads = 0; !terminalLetGo_ && reads < 256; ++reads) {
    pollfd in{child_.master(), POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) break;
    FromChild();
  }
}

// Reads the terminal a byte at a time up to the end of the answer to the
// program's own question, so that what follows it (keys typed since) stays
// for the program. Time is the host's.
void Relay::DropLateAnswers() {
  if (!inputOpen_ || !outputOpen_) return;
  Write(kDeviceAttributesQuery);
  DeviceAttributesAnswer answer;
  const TimePoint deadline = CurrentHost().Now() + kLateAnswersWait;
  while (outputOpen_ && CurrentHost().Now() < deadline) {
    pollfd in{terminal_.input, POLLIN, 0};
    if (poll(&in, 1, 10) <= 0) continue;
    char c;
    const ssize_t n = read(terminal_.input, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;  // the terminal hung up: the host reads that for itself
    if (answer.Take(static_cast<unsigned char>(c))) return;
  }
}

void Relay::EndSession(int signal) {
  child_.HangUp(kHangUpGrace);
  endingSignal_ = signal;
}

ChildResult Relay::Run(const ChildCommand& command, const Frame& frame) {
  ChildResult result;
  result.errorCode = child_.Start(command, terminal_.userMode, size_);
  if (result.errorCode != 0) return result;
  ShowFirstFrame(frame);
  generationSeen_ = gScreenGeneration;
  Loop();
  if (endingSignal_ != 0) {
    EndSession(endingSignal_);
  } else {
    Drain();
    // The rest of the child's process group hears the end of its session.
    child_.Collect();
  }
  child_.CloseMaster();
  Write(kResetModes);
  if (endingSignal_ == 0) DropLateAnswers();
  terminal_.renderer.Invalidate();
  result.endingSignal = endingSignal_;
  return result;
}

}  // namespace

ChildResult RelayChild(RelayTerminal& terminal, const ChildCommand& command, const Frame& frame) {
  // A child writes lines as wide as the terminal: rows of double width
  // would cut them at half. While it runs, a 40-column screen of the
  // program's is drawn letter-spaced; afterwards on its rows again.
  const bool doubleWidthLines = terminal.renderer.DoubleWidthLines();
  terminal.renderer.SetDoubleWidthLines(false);
  Relay relay(terminal, TerminalSize(terminal.output));
  const ChildResult result = relay.Run(command, frame);
  terminal.renderer.SetDoubleWidthLines(doubleWidthLines);
  return result;
}
