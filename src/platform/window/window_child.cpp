// The window host's children: a program run on a pseudo-terminal whose
// screen libvterm keeps and the window draws, while the program's hooks go
// on (the saver shows over the child and a key brings the child back).
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <string>

#include "platform/audio/sdl_library.h"
#include "platform/child/child_process.h"
#include "platform/child/child_screen.h"
#include "platform/child/child_view.h"
#include "platform/child/vterm_library.h"
#include "platform/machine/console.h"
#include "platform/machine/exec_error.h"
#include "platform/machine/pump.h"
#include "platform/machine/signals.h"
#include "platform/vt/renderer.h"
#include "platform/window/window_host.h"
#include "platform/window/xterm_keys.h"

namespace {

constexpr std::chrono::milliseconds kHangUpGrace{1000};
constexpr std::size_t kMostPendingInput = 1 << 20;

// A terminal's settings as a fresh one has them: a child of the window has
// no user's terminal whose settings it could take.
termios FreshTerminalMode() {
  termios mode{};
  mode.c_iflag = ICRNL | IXON | IUTF8 | BRKINT | IMAXBEL;
  mode.c_oflag = OPOST | ONLCR;
  mode.c_cflag = CS8 | CREAD | HUPCL;
  mode.c_lflag = ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
  mode.c_cc[VINTR] = 0x03;
  mode.c_cc[VQUIT] = 0x1C;
  mode.c_cc[VERASE] = 0x7F;
  mode.c_cc[VKILL] = 0x15;
  mode.c_cc[VEOF] = 0x04;
  mode.c_cc[VSTART] = 0x11;
  mode.c_cc[VSTOP] = 0x13;
  mode.c_cc[VSUSP] = 0x1A;
  mode.c_cc[VREPRINT] = 0x12;
  mode.c_cc[VWERASE] = 0x17;
  mode.c_cc[VLNEXT] = 0x16;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  cfsetispeed(&mode, B38400);
  cfsetospeed(&mode, B38400);
  return mode;
}

}  // namespace

class WindowRelay {
 public:
  WindowRelay(WindowHost& host, int rows)
      : host_(host), screen_(80, rows), cells_(std::make_unique<ScreenModel>()) {}

  ChildResult Run(const ChildCommand& command, const Frame& frame);

 private:
  void StartScreen(const Frame& frame);
  void Events();
  void UserKey(const std::string& bytes);
  void FromChild();
  void ToChild();
  void Show();

  WindowHost& host_;
  ChildScreen screen_;
  std::unique_ptr<ScreenModel> cells_;
  ChildProcess child_;
  std::string pending_;
  bool covered_ = false;  // the program's screen (the saver) shows instead
  bool dirty_ = true;
  bool swallowText_ = false;
  std::uint64_t generationSeen_ = 0;
  int endingSignal_ = 0;
};

// libvterm starts with the screen as the program left it (the list, "EXIT
// to Return", the cursor where the child's output begins), drawn by the
// terminal renderer's own bytes, so the child writes onto that screen.
void WindowRelay::StartScreen(const Frame& frame) {
  Renderer renderer(ColourDepth::TrueColour, screen_.columns(), screen_.rows());
  std::string bytes = "\x1b[?7l";
  renderer.Render(Frame{frame.screen, false, 0, 0}, Clock::now(), bytes);
  bytes += "\x1b[" + std::to_string(frame.screen.cursorRow) + ';' + std::to_string(frame.screen.cursorColumn) + 'H';
  bytes += "\x1b[0m\x1b[?7h";
  screen_.Feed(bytes);
}

void WindowRelay::UserKey(const std::string& bytes) {
  if (bytes.empty()) return;
  // The saver counts the key; a key while it shows brings the child back
  // and still reaches the child.
  DeliverChildKeys();
  generationSeen_ = gScreenGeneration;
  if (covered_) {
    covered_ = false;
    host_.redrawAll_ = true;
    dirty_ = true;
  }
  if (pending_.size() < kMostPendingInput) pending_ += bytes;
}

void WindowRelay::Events() {
  SDL_Event e;
  while (Sdl()->PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        endingSignal_ = SIGTERM;  // the window closed: the program ends, the child's session first
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) endingSignal_ = SIGTERM;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED) {
          host_.Relayout();
          dirty_ = true;
        }
        break;
      case SDL_KEYDOWN: {
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 && (e.key.keysym.mod & KMOD_MODE) == 0;
        if (alt && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_F12)) {
          swallowText_ = true;
          if (e.key.repeat != 0) break;
          if (e.key.keysym.sym == SDLK_RETURN) host_.SetFullScreen(!host_.fullScreen_);
          if (e.key.keysym.sym == SDLK_F12) host_.SetSquarePixels(!host_.squarePixels_);
          dirty_ = true;
          break;
        }
        const std::string bytes = XtermKeyBytes(e.key.keysym.sym, e.key.keysym.mod);
        swallowText_ = !bytes.empty();
        UserKey(bytes);
        break;
      }
      case SDL_TEXTINPUT:
        if (swallowText_) {
          swallowText_ = false;
          break;
        }
        UserKey(e.text.text);
        break;
      default:
        break;
    }
  }
}

void WindowRelay::FromChild() {
  for (int reads = 0; reads < 16 && child_.master() >= 0; ++reads) {
    char buffer[65536];
    const ssize_t n = read(child_.master(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    if (n <= 0) {
      child_.CloseMaster();  // every holder of the child's terminal has closed it
      return;
    }
    screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    dirty_ = true;
  }
}

void WindowRelay::ToChild() {
  while (!pending_.empty() && child_.master() >= 0) {
    const ssize_t n = write(child_.master(), pending_.data(), pending_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (errno != EAGAIN) pending_.clear();
      return;
    }
    pending_.erase(0, static_cast<std::size_t>(n));
  }
}

// The child's screen, or while a hook has drawn on the program's screen
// (the saver), that one; at most at the display's rate.
void WindowRelay::Show() {
  const TimePoint now = host_.Now();
  if (gScreenGeneration != generationSeen_) {
    generationSeen_ = gScreenGeneration;
    covered_ = true;
    dirty_ = true;
  }
  if (!dirty_ || now - host_.lastShown_ < host_.refreshInterval_) return;
  dirty_ = false;
  if (covered_) {
    host_.Show(Frame{Screen(), false, 0, 0}, now);
    ++host_.coveredChildFrames_;
  } else {
    ChildScreenCells(screen_, *cells_);
    host_.Show(Frame{*cells_, false, 0, 0}, now);
    ++host_.childFrames_;
  }
}

ChildResult WindowRelay::Run(const ChildCommand& command, const Frame& frame) {
  ChildResult result;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(screen_.columns());
  size.ws_row = static_cast<unsigned short>(screen_.rows());
  result.errorCode = child_.Start(command, FreshTerminalMode(), size);
  if (result.errorCode != 0) return result;
  StartScreen(frame);
  generationSeen_ = gScreenGeneration;
  host_.picture_.Invalidate();
  while (!child_.Ended()) {
    DrainSignalWake();
    if (const int signal = TakeTerminationSignal(); signal != 0) endingSignal_ = signal;
    TakeResize();
    TakeContinued();
    Events();
    if (endingSignal_ != 0) break;
    DeliverDueTicks();
    ToChild();
    Show();
    // Until the next tick, a frame to show, the child's output, a key or a signal.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(NextTickDue() - host_.Now());
    if (dirty_) wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(host_.refreshInterval_));
    int timeout = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 100));
    if (host_.connection_ < 0) timeout = std::min(timeout, 10);
    Sdl()->PumpEvents();
    if (Sdl()->PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) timeout = 0;
    pollfd fds[3] = {
        {SignalWakeDescriptor(), POLLIN, 0},
        {host_.connection_, POLLIN, 0},
        {child_.master(), static_cast<short>(POLLIN | (pending_.empty() ? 0 : POLLOUT)), 0},
    };
    if (poll(fds, 3, timeout) <= 0) continue;
    if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) FromChild();
    if (fds[2].revents & POLLOUT) ToChild();
  }
  if (endingSignal_ != 0) {
    child_.HangUp(kHangUpGrace);
  } else {
    FromChild();  // what it wrote last
    child_.Collect();
  }
  child_.CloseMaster();
  ChildScreenCells(screen_, *cells_);
  host_.lastChildCells_ = std::move(cells_);
  // The program's screen comes back whole.
  host_.Relayout();
  result.endingSignal = endingSignal_;
  return result;
}

ChildResult WindowHost::RunChild(const ChildCommand& command, const Frame& frame) {
  // The child's screen is kept by libvterm, loaded at the first child.
  if (Vterm() == nullptr) return ChildResult{ProgramErrorCode(ELIBACC), 0};
  WindowRelay relay(*this, frame.screen.mode.rows > 25 ? 50 : 25);
  return relay.Run(command, frame);
}
