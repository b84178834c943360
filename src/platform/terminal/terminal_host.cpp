#include "platform/terminal/terminal_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/audio/audio.h"
#include "platform/child/vterm_library.h"
#include "platform/machine/exec_error.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/signals.h"
#include "platform/machine/write_all.h"
#include "platform/terminal/pty_relay.h"

namespace {

TerminalHost* gOpenHost = nullptr;
bool gAtExitRegistered = false;

constexpr const char* kEnterAlternateScreen = "\x1b[?1049h";
constexpr const char* kLeaveAlternateScreen = "\x1b[?1049l";
// Autowrap off: a cell in the last column must not scroll the screen.
constexpr const char* kAutowrapOff = "\x1b[?7l";
constexpr const char* kAutowrapOn = "\x1b[?7h";
// On the way out the colours go back to the terminal's own and the cursor
// shows in its own shape, whatever the program did to them.
constexpr const char* kNormalPenAndCursor = "\x1b[0m\x1b[?25h\x1b[0 q";
// Every move of the mouse is reported (any-event tracking), so that the
// pointer follows it also with no button down; a terminal without that mode
// keeps the one before it, reports while a button is held.
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

// A BEL now and then is a signal; a file full of them would be a noise.
constexpr Milliseconds kBellInterval{200};

termios RawMode(termios mode) {
  // No echo, no line editing, and no keys that the terminal acts on itself:
  // Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q arrive as bytes, as on the PC.
  mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

void AtExit() { RestoreTerminal(); }

}  // namespace

void RestoreTerminal() { RunUndoSteps(); }

const char* TerminalKindRefusal(const char* term) {
  if (!term || term[0] == '\0') return "TERM is not set: ansiscope draws only on a terminal of a known kind";
  if (std::strcmp(term, "dumb") == 0) return "TERM is dumb: ansiscope cannot draw on a terminal that places no text";
  return nullptr;
}

bool TerminalHasDoubleWidthLines(const std::function<const char*(const char*)>& variable) {
  const auto set = [&variable](const char* name) {
    const char* value = variable(name);
    return value != nullptr && value[0] != '\0';
  };
  if (const char* forced = variable("ANSISCOPE_DOUBLE_WIDTH")) {
    if (std::strcmp(forced, "1") == 0) return true;
    if (std::strcmp(forced, "0") == 0) return false;
  }
  const char* term = variable("TERM");
  return set("XTERM_VERSION") && term != nullptr && std::strncmp(term, "xterm", 5) == 0 && !set("TMUX") &&
         !set("STY") && !set("VTE_VERSION") && !set("KONSOLE_VERSION");
}

std::unique_ptr<TerminalHost> TerminalHost::Open(std::string& error) {
  // Before anything is sent: such a terminal would show the escape
  // sequences as text.
  if (const char* refusal = TerminalKindRefusal(std::getenv("TERM"))) {
    error = refusal;
    return nullptr;
  }
  return OpenOn(STDIN_FILENO, STDOUT_FILENO, error);
}

std::unique_ptr<TerminalHost> TerminalHost::OpenOn(int input, int output, std::string& error) {
  if (gOpenHost) {
    error = "the terminal is in use already";
    return nullptr;
  }
  if (!isatty(input)) {
    error = "standard input is not a terminal; ansiscope must be started in one";
    return nullptr;
  }
  if (!isatty(output)) {
    error = "standard output is not a terminal; ansiscope must be started in one";
    return nullptr;
  }
  termios saved{};
  if (tcgetattr(input, &saved) != 0) {
    error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return nullptr;
  }
  if (!InstallSignalHandlers(error)) return nullptr;
  const termios raw = RawMode(saved);
  PushTermiosStep(input, saved, raw);
  if (tcsetattr(input, TCSANOW, &raw) != 0) {
    error = std::string("cannot put the terminal in raw mode: ") + std::strerror(errno);
    RunUndoSteps();
    return nullptr;
  }
  if (!gAtExitRegistered) {
    std::atexit(AtExit);
    gAtExitRegistered = true;
  }
  // Each step is pushed before it is taken, so that a signal between the
  // two still takes it back.
  const auto take = [output](const char* undo, const char* redo) {
    PushWriteStep(output, undo, redo);
    if (redo) WriteAll(output, redo, std::strlen(redo));
  };
  take(kLeaveAlternateScreen, kEnterAlternateScreen);
  take(kAutowrapOn, kAutowrapOff);
  take(kNormalPenAndCursor, nullptr);
  take(kMouseOff, nullptr);

  const ColourDepth depth = DetectColourDepth(std::getenv("TERM"), std::getenv("COLORTERM"));
  std::unique_ptr<TerminalHost> host(new TerminalHost(input, output, depth));
  host->renderer_.SetDoubleWidthLines(TerminalHasDoubleWidthLines(std::getenv));
  host->userMode_ = saved;
  gOpenHost = host.get();
  return host;
}

TerminalHost::TerminalHost(int input, int output, ColourDepth depth)
    : input_(input), output_(output), renderer_(depth) {
  UpdateSize();
  lastBell_ = Now() - kBellInterval;
  watch_ = std::make_unique<InputWatch>(input_, SignalWakeDescriptor());
}

TerminalHost::~TerminalHost() {
  watch_.reset();
  RunUndoSteps();
  gOpenHost = nullptr;
}

TimePoint TerminalHost::Now() { return Clock::now(); }

void TerminalHost::UpdateSize() {
  winsize size{};
  if (ioctl(output_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    renderer_.Resize(size.ws_col, size.ws_row);
  } else {
    renderer_.Resize(80, 25);  // a terminal that does not say is taken to be the PC's
  }
}

void TerminalHost::Write(const std::string& bytes) {
  if (!outputOpen_) return;
  const SignalShield shield;  // a suspend waits for the end of the frame
  if (WriteAll(output_, bytes.data(), bytes.size()) != 0) outputOpen_ = false;  // the terminal has gone away
}

// Resizes and continues after a stop: both mean the terminal must be
// measured and drawn anew; a continued terminal has also lost the mouse.
void TerminalHost::AfterSignals() {
  const bool continued = TakeContinued();
  if (TakeResize() || continued) UpdateSize();
  if (continued && mouseReporting_) Write(kMouseOn);
}

void TerminalHost::WaitUntil(TimePoint deadline) {
  inputPolled_ = false;
  if (!outputOpen_ && !outputLossTold_) return;  // the end is to be read now
  if (decoder_.Pending()) deadline = std::min(deadline, decoder_.Deadline());
  const TimePoint now = Now();
  if (deadline <= now) return;
  // To the nanosecond, not rounded to whole milliseconds: a pacing of 1 ms
  // keeps its time only so.
  const auto wait = std::min<Clock::duration>(deadline - now, std::chrono::minutes(1));
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
  const timespec timeout{static_cast<time_t>(seconds.count()),
                         static_cast<long>(std::chrono::nanoseconds(wait - seconds).count())};
  pollfd fds[2] = {{SignalWakeDescriptor(), POLLIN, 0}, {inputOpen_ ? input_ : -1, POLLIN, 0}};
  // A signal (EINTR) ends it early as well.
  if (ppoll(fds, 2, &timeout, nullptr) < 0) return;
  // What this poll saw stands for the read that follows, which then needs
  // no poll of its own: one poll a wake-up.
  inputPolled_ = true;
  inputReady_ = (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void TerminalHost::ReadInput(std::vector<InputEvent>& events) {
  DrainSignalWake();
  AfterSignals();
  const TimePoint now = Now();
  decoded_.clear();
  bool polled = std::exchange(inputPolled_, false);
  while (inputOpen_) {
    if (polled) {
      polled = false;
      if (!inputReady_) break;
    } else {
      pollfd in{input_, POLLIN, 0};
      if (poll(&in, 1, 0) <= 0 || !(in.revents & (POLLIN | POLLHUP | POLLERR))) break;
    }
    char buffer[4096];
    const ssize_t n = read(input_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (n <= 0) {
      // The terminal hung up without a SIGHUP reaching us: end as if it had.
      inputOpen_ = false;
      InputEvent quit;
      quit.kind = InputKind::Quit;
      quit.code = 128 + SIGHUP;
      decoded_.push_back(quit);
      break;
    }
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), now, decoded_);
    if (static_cast<std::size_t>(n) < sizeof buffer) break;
  }
  if (!outputOpen_ && !outputLossTold_) {
    // Nothing the program does can be seen any more: end as after a hang-up.
    outputLossTold_ = true;
    InputEvent quit;
    quit.kind = InputKind::Quit;
    quit.code = 128 + SIGHUP;
    decoded_.push_back(quit);
  }
  decoder_.Expire(now, decoded_);
  watch_->Read();
  for (InputEvent& event : decoded_) {
    if (event.kind == InputKind::Key && IsSuspendKey(event)) {
      // Read as the terminal's own suspend would be: by the program, never
      // as a key. Continued, it is drawn whole (AfterSignals).
      SuspendFromTheKeyboard();
      continue;
    }
    // What a key would do while the notice hides the screen, the user
    // could not see: it does nothing. Ctrl-C (a break) still ends it.
    if (event.kind == InputKind::Key && renderer_.ShowingNotice()) continue;
    if (event.kind == InputKind::Mouse) {
      // Terminal cells to screen cells; a report in the margins around the
      // picture counts as its nearest edge, and none counts while the
      // notice shows.
      const int left = renderer_.PictureLeft(), top = renderer_.PictureTop();
      const int column = std::clamp(event.column, left + 1, left + std::max(1, renderer_.PictureColumns()));
      const int row = std::clamp(event.row, top + 1, top + std::max(1, renderer_.PictureRows()));
      int screenColumn, screenRow;
      if (!renderer_.ScreenCellAt(column, row, screenColumn, screenRow)) continue;
      event.column = screenColumn;
      event.row = screenRow;
    }
    events.push_back(event);
  }
  if (const int signal = TakeTerminationSignal(); signal != 0) {
    InputEvent event;
    if (signal == SIGINT) {
      event.kind = InputKind::Break;
    } else {
      event.kind = InputKind::Quit;
      event.code = 128 + signal;
    }
    events.push_back(event);
  }
}

// The user's suspend character (Ctrl-Z unless stty says otherwise); none
// when the user switched it off.
bool TerminalHost::IsSuspendKey(const InputEvent& event) const {
  const cc_t suspend = userMode_.c_cc[VSUSP];
  return suspend != _POSIX_VDISABLE && event.ascii == suspend;
}

void TerminalHost::Present(const Frame& frame) {
  AfterSignals();
  frameBytes_.clear();
  renderer_.Render(frame, Now(), frameBytes_);
  if (frameBytes_.empty()) return;
  Write(frameBytes_);
  if (!frameShown_) {
    frameShown_ = true;
    AudioFirstFrameShown();
  }
}

void TerminalHost::Bell() {
  const TimePoint now = Now();
  if (now - lastBell_ < kBellInterval) return;
  lastBell_ = now;
  Write("\a");
}

void TerminalHost::SpeakerTone(unsigned hz) { AudioSpeakerTone(hz); }

void TerminalHost::SpeakerOff() { AudioSpeakerOff(); }

void TerminalHost::SetMouseReporting(bool on) {
  if (on == mouseReporting_) return;
  mouseReporting_ = on;
  Write(on ? kMouseOn : kMouseOff);
}

// What stands in for "a mouse driver answers": a terminal that reports the
// mouse (TerminalReportsMouse says which those are).
bool TerminalHost::CanReportMouse() {
  const char* term = std::getenv("TERM");
  return TerminalReportsMouse(term ? term : "");
}

// The terminal goes to the child as the program found it (cooked, echoing),
// with no mouse reports of the program's; it comes back in raw mode, with
// every mode the child may have left reset, measured anew and drawn whole.
ChildResult TerminalHost::RunChild(const ChildCommand& command, const Frame& frame) {
  if (!outputOpen_ || !inputOpen_) return ChildResult{ProgramErrorCode(EIO), 0};
  // The child's screen is kept by libvterm, loaded at the first child.
  if (Vterm() == nullptr) return ChildResult{ProgramErrorCode(ELIBACC), 0};
  if (mouseReporting_) Write(kMouseOff);
  RelayTerminal terminal{input_, output_, userMode_, renderer_, mouseReporting_ ? kMouseOn : ""};
  const ChildResult result = RelayChild(terminal, command, frame);
  decoder_ = InputDecoder();
  UpdateSize();
  if (mouseReporting_) Write(kMouseOn);
  return result;
}
