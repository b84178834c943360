#include "platform/audio/sdl_library.h"
#include "platform/window/window_host.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "platform/audio/audio.h"
#include "platform/machine/signals.h"
#include "platform/text/palette.h"
#include "platform/window/window_connection.h"
#include "platform/window/window_keys.h"

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Half a cycle of the blink of characters: about 1.9 blinks a second.
constexpr Milliseconds kBlinkHalf{267};
constexpr Milliseconds kFrameSlack{3};

InputEvent QuitEvent(int signal) {
  InputEvent event;
  event.kind = InputKind::Quit;
  event.code = 128 + signal;
  return event;
}

}  // namespace

std::unique_ptr<WindowHost> WindowHost::Open(std::string& error) {
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  auto font16 = std::make_unique<CellFont>();
  auto font8 = std::make_unique<CellFont>();
  if (!LoadVgaFont(16, *font16, error) || !LoadVgaFont(8, *font8, error)) return nullptr;
  // SDL is loaded now, the first thing of the window.
  if (Sdl() == nullptr) {
    error = "cannot open a window: " + SdlLibraryError();
    return nullptr;
  }
  // The process's signals are answered by the program's own handlers,
  // which wake the wait below; SDL's would turn them into a quit event.
  Sdl()->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's pixels go to the display as they are, only the rectangles
  // that changed; a GPU (or its software stand-in, which costs whole cores)
  // would only copy them once more.
  Sdl()->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Only the display the environment names: SDL would otherwise try the
  // others in turn (their libraries writing their complaints to the
  // terminal) and settle for one that shows nothing.
  if (!Set("SDL_VIDEODRIVER")) {
    Sdl()->SetHint(SDL_HINT_VIDEODRIVER, Set("DISPLAY") && Set("WAYLAND_DISPLAY") ? "x11,wayland"
                                         : Set("DISPLAY")                         ? "x11"
                                                                                  : "wayland");
  }
  // The display's own libraries say what they miss on standard error; the
  // program says it once, in its own line.
  const int savedError = dup(STDERR_FILENO);
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (savedError >= 0 && quiet >= 0) dup2(quiet, STDERR_FILENO);
  const int initialised = Sdl()->InitSubSystem(SDL_INIT_VIDEO);
  if (savedError >= 0 && quiet >= 0) dup2(savedError, STDERR_FILENO);
  if (quiet >= 0) close(quiet);
  if (savedError >= 0) close(savedError);
  if (initialised != 0) {
    error = std::string("cannot open a window: ") + Sdl()->GetError();
    return nullptr;
  }
  const std::string driver = Sdl()->GetCurrentVideoDriver() ? Sdl()->GetCurrentVideoDriver() : "";
  if (driver != "x11" && driver != "wayland") {
    Sdl()->QuitSubSystem(SDL_INIT_VIDEO);
    error = "cannot open a window: no display answers (SDL's video driver is \"" + driver + "\")";
    return nullptr;
  }
  SDL_Rect usable{0, 0, 640, 480};
  if (Sdl()->GetDisplayUsableBounds(0, &usable) != 0) Sdl()->GetDisplayBounds(0, &usable);
  WindowLayout fitting;
  fitting.scale = FittingScale(usable.w, usable.h, true);
  SDL_Window* window = Sdl()->CreateWindow("ansiscope", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           fitting.Width(), fitting.Height(), SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    error = std::string("cannot open a window: ") + Sdl()->GetError();
    Sdl()->QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  if (!InstallSignalHandlers(error)) {
    Sdl()->DestroyWindow(window);
    Sdl()->QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::unique_ptr<WindowHost>(new WindowHost(window, std::move(font16), std::move(font8)));
}

WindowHost::WindowHost(SDL_Window* window, std::unique_ptr<CellFont> font16, std::unique_ptr<CellFont> font8)
    : window_(window), font16_(std::move(font16)), font8_(std::move(font8)), picture_(*font16_, *font8_) {
  connection_ = DisplayConnection(window_);
  SDL_DisplayMode mode;
  if (Sdl()->GetCurrentDisplayMode(std::max(0, Sdl()->GetWindowDisplayIndex(window_)), &mode) == 0 &&
      mode.refresh_rate > 0) {
    refreshInterval_ = Milliseconds(1000 / mode.refresh_rate);
  }
  Sdl()->SetWindowMinimumSize(window_, kWindowPictureWidth, kWindowPictureHeight * 6 / 5);
  Sdl()->StartTextInput();
  epoch_ = Now();
  lastShown_ = epoch_ - refreshInterval_;
  Relayout();
}

WindowHost::~WindowHost() {
  Sdl()->StopTextInput();
  Sdl()->DestroyWindow(window_);
  Sdl()->QuitSubSystem(SDL_INIT_VIDEO);
  RunUndoSteps();  // the signal handlers as they were
}

TimePoint WindowHost::Now() { return Clock::now(); }

void WindowHost::Relayout() {
  int width = 0, height = 0;
  Sdl()->GetWindowSize(window_, &width, &height);
  layout_ = LayoutIn(width, height, !squarePixels_);
  redrawAll_ = true;
  pumpDue_ = true;
}

// A window (not full screen) takes the size of the picture at the largest
// scale that fits the desktop.
void WindowHost::FitWindow() {
  if (fullScreen_) return;
  SDL_Rect usable{0, 0, 640, 480};
  const int display = std::max(0, Sdl()->GetWindowDisplayIndex(window_));
  if (Sdl()->GetDisplayUsableBounds(display, &usable) != 0) Sdl()->GetDisplayBounds(display, &usable);
  WindowLayout fitting;
  fitting.stretch = !squarePixels_;
  fitting.scale = FittingScale(usable.w, usable.h, !squarePixels_);
  Sdl()->SetWindowSize(window_, fitting.Width(), fitting.Height());
}

void WindowHost::SetSquarePixels(bool square) {
  squarePixels_ = square;
  FitWindow();
  Relayout();
}

void WindowHost::SetFullScreen(bool on) {
  fullScreen_ = on;
  Sdl()->SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // Not every window manager gives the window its size back.
  FitWindow();
  Relayout();
}

void WindowHost::WaitUntil(TimePoint deadline) {
  Sdl()->PumpEvents();
  if (Sdl()->PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
  const TimePoint now = Now();
  if (deadline <= now) return;
  const auto wait = std::chrono::ceil<Milliseconds>(deadline - now);
  int timeout = static_cast<int>(std::min<Milliseconds::rep>(wait.count(), 60000));
  // Without the display's socket to wait on, the wait is cut short so that
  // input is seen soon all the same.
  if (connection_ < 0) timeout = std::min(timeout, 10);
  pollfd fds[2] = {{SignalWakeDescriptor(), POLLIN, 0}, {connection_, POLLIN, 0}};
  poll(fds, 2, timeout);  // a signal (EINTR) ends it early as well
}

void WindowHost::Mouse(int windowX, int windowY, std::vector<InputEvent>& events) {
  if (!mouseReporting_) return;
  InputEvent event;
  event.kind = InputKind::Mouse;
  DriverPixelAt(layout_, windowX, windowY, event.pixelX, event.pixelY);
  event.left = left_;
  event.right = right_;
  event.middle = middle_;
  // A run of moves counts as its last one.
  if (!events.empty()) {
    InputEvent& last = events.back();
    if (last.kind == InputKind::Mouse && last.left == left_ && last.right == right_ && last.middle == middle_) {
      last = event;
      return;
    }
  }
  events.push_back(event);
}

void WindowHost::ReadInput(std::vector<InputEvent>& events) {
  DrainSignalWake();
  TakeResize();
  TakeContinued();
  // Reading the display costs a system call or two even when it has said
  // nothing, and the program polls often: the display is read when its
  // socket has something, when SDL holds events already, or when drawing
  // may have left events in the display library's queue.
  if (connection_ >= 0 && !pumpDue_) {
    pollfd display{connection_, POLLIN, 0};
    const bool readable = poll(&display, 1, 0) > 0;
    if (!readable && Sdl()->PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
      TakeSignals(events);
      return;
    }
  }
  pumpDue_ = false;
  SDL_Event e;
  while (Sdl()->PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        // Closing the window ends the program as SIGTERM does.
        if (!quitTold_) events.push_back(QuitEvent(SIGTERM));
        quitTold_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          if (!quitTold_) events.push_back(QuitEvent(SIGTERM));
          quitTold_ = true;
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   e.window.event == SDL_WINDOWEVENT_RESTORED) {
          Relayout();
        }
        break;
      case SDL_KEYDOWN: {
        WindowKey key = MapWindowKey(e.key.keysym.sym, e.key.keysym.mod);
        // A held Alt+Enter switches once, not at the keyboard's repeat rate.
        if (e.key.repeat != 0 && key.action != WindowKeyAction::Event) key.action = WindowKeyAction::None;
        // A key taken as a key types nothing as well; a shift key alone
        // leaves the text of the key it shifts alone.
        swallowText_ = key.action != WindowKeyAction::None && key.event.kind != InputKind::KeyChange;
        if (key.action == WindowKeyAction::Event) {
          events.push_back(key.event);
        } else if (key.action == WindowKeyAction::ToggleFullScreen) {
          SetFullScreen(!fullScreen_);
        } else if (key.action == WindowKeyAction::ToggleSquarePixels) {
          SetSquarePixels(!squarePixels_);
        }
        break;
      }
      case SDL_KEYUP:
        events.push_back(MapWindowKeyRelease().event);
        break;
      case SDL_TEXTINPUT:
        if (swallowText_) {
          swallowText_ = false;
          break;
        }
        MapWindowText(e.text.text, events);
        break;
      case SDL_MOUSEMOTION:
        Mouse(e.motion.x, e.motion.y, events);
        break;
      case SDL_MOUSEWHEEL:
        // Reported as the buttons are, only while the program reads the mouse.
        if (mouseReporting_) {
          InputEvent event;
          event.kind = InputKind::Wheel;
          event.notches = WindowWheelNotches(e.wheel.y, e.wheel.direction);
          if (event.notches != 0) events.push_back(event);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT) left_ = down;
        if (e.button.button == SDL_BUTTON_RIGHT) right_ = down;
        if (e.button.button == SDL_BUTTON_MIDDLE) middle_ = down;
        Mouse(e.button.x, e.button.y, events);
        break;
      }
      default:
        break;
    }
  }
  TakeSignals(events);
}

void WindowHost::TakeSignals(std::vector<InputEvent>& events) {
  if (const int signal = TakeTerminationSignal(); signal != 0) {
    InputEvent event;
    if (signal == SIGINT) {
      event.kind = InputKind::Break;
    } else {
      event = QuitEvent(signal);
    }
    events.push_back(event);
  }
}

void WindowHost::Present(const Frame& frame) {
  const TimePoint now = Now();
  // Never more often than the display shows frames; the pump's own frame
  // clock runs a little ahead of this one, which must not cost a frame.
  if (now - lastShown_ + kFrameSlack < refreshInterval_ && !redrawAll_) return;
  Show(frame, now);
}

void WindowHost::Show(const Frame& frame, TimePoint now) {
  SDL_Surface* surface = Sdl()->GetWindowSurface(window_);
  if (surface == nullptr) return;
  const bool mono = frame.screen.mode.mono;
  if (redrawAll_ || mono != paletteMono_) {
    for (int i = 0; i < 16; ++i) {
      const Rgb c = mono ? GreyOf(i) : VgaColour(i);
      palette_[i] = Sdl()->MapRGB(surface->format, c.r, c.g, c.b);
    }
    paletteMono_ = mono;
    picture_.Invalidate();
  }
  const auto since = now - epoch_;
  const bool blinkShown = (since / kBlinkHalf) % 2 == 0;
  const bool cursorLit = (since / kCursorBlinkHalfPeriod) % 2 == 0;
  changed_.clear();
  picture_.Update(frame, blinkShown, cursorLit, changed_);
  blinkShown_ = blinkShown;
  if (changed_.empty() && !redrawAll_) return;
  // Every desktop of the day has 32-bit pixels; the window is never made
  // smaller than the picture, but a window manager may still do it.
  if (surface->format->BytesPerPixel != 4 || layout_.left + layout_.Width() > surface->w ||
      layout_.top + layout_.Height() > surface->h) {
    return;
  }
  if (SDL_MUSTLOCK(surface)) Sdl()->LockSurface(surface);
  auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
  const int pitch = surface->pitch / 4;
  windowRects_.clear();
  if (redrawAll_) {
    Sdl()->FillRect(surface, nullptr, Sdl()->MapRGB(surface->format, 0, 0, 0));
    windowRects_.push_back(SDL_Rect{0, 0, surface->w, surface->h});
  }
  for (const PictureRect& rect : changed_) {
    // A window smaller than the picture shows what fits of it.
    const PictureRect drawn = DrawScaled(picture_, layout_, palette_, rect, pixels, pitch);
    if (!redrawAll_ && drawn.width > 0 && drawn.height > 0) {
      windowRects_.push_back(SDL_Rect{drawn.x, drawn.y, drawn.width, drawn.height});
    }
  }
  if (SDL_MUSTLOCK(surface)) Sdl()->UnlockSurface(surface);
  if (!windowRects_.empty()) {
    Sdl()->UpdateWindowSurfaceRects(window_, windowRects_.data(), static_cast<int>(windowRects_.size()));
  }
  redrawAll_ = false;
  pumpDue_ = true;
  lastShown_ = now;
  ++presents_;
}

// The PC's bell was a beep of the speaker, which here is the voice of the
// music too; a window has no bell of its own, so it rings nothing.
void WindowHost::Bell() {}

void WindowHost::SpeakerTone(unsigned hz) { AudioSpeakerTone(hz); }

void WindowHost::SpeakerOff() { AudioSpeakerOff(); }

void WindowHost::SetMouseReporting(bool on) {
  mouseReporting_ = on;
  // While the program reads the mouse it draws its own pointer, the text
  // cell of the PC's driver.
  Sdl()->ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
}

bool WindowHost::CanReportMouse() { return true; }
