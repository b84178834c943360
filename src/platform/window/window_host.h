// The host for a user at a desktop: the screen drawn in a window of its
// own with the VGA fonts and palette (SDL2 video), as the PC's monitor
// showed it, and the keyboard and mouse of that window as the PC's. It
// stands beside the terminal host behind the same interface, so the whole
// program runs in it unchanged.
#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/fonts/vga_font.h"
#include "platform/machine/host.h"
#include "platform/window/window_layout.h"
#include "platform/window/window_picture.h"

class WindowHost : public Host {
 public:
  // Opens the window. Returns null, with the reason in `error` (one line),
  // when there is no display to open it on, SDL cannot open video or the
  // VGA fonts are missing; nothing is changed then.
  static std::unique_ptr<WindowHost> Open(std::string& error);
  ~WindowHost() override;

  TimePoint Now() override;
  void WaitUntil(TimePoint deadline) override;
  void ReadInput(std::vector<InputEvent>& events) override;
  void Present(const Frame& frame) override;
  void Bell() override;
  void SpeakerTone(unsigned hz) override;
  void SpeakerOff() override;
  void SetMouseReporting(bool on) override;
  bool CanReportMouse() override;
  // A child runs on a pseudo-terminal of the screen's size (80 x 25 or 80
  // x 50) and is shown in the window, drawn from libvterm's screen of it
  // with the same fonts; the window's keys go to it as an xterm's bytes.
  ChildResult RunChild(const ChildCommand& command, const Frame& frame) override;

  // The 4:3 picture (rows stretched by 6/5) or square pixels; the window
  // takes the size that fits the desktop either way. Alt+F12 switches.
  void SetSquarePixels(bool square);
  // Full screen on the desktop, or the window again (Alt+Enter).
  void SetFullScreen(bool on);

  SDL_Window* Window() const { return window_; }
  const WindowLayout& Layout() const { return layout_; }
  // Frames that changed something and were put on the screen.
  int PresentCount() const { return presents_; }
  // Frames drawn while children ran: of a child's screen, and of the
  // program's (the saver's) over it. Read from any thread.
  int ChildFrames() const { return childFrames_.load(); }
  int CoveredChildFrames() const { return coveredChildFrames_.load(); }
  // The cells of the last child's screen as the window last drew them.
  const ScreenModel* LastChildScreen() const { return lastChildCells_.get(); }
  // Whether the window shows blinking characters in their visible phase.
  bool ShowsBlinkVisible() const { return blinkShown_; }

 private:
  WindowHost(SDL_Window* window, std::unique_ptr<CellFont> font16, std::unique_ptr<CellFont> font8);
  void Relayout();
  void FitWindow();
  void Show(const Frame& frame, TimePoint now);
  void Mouse(int windowX, int windowY, std::vector<InputEvent>& events);
  void TakeSignals(std::vector<InputEvent>& events);
  friend class WindowRelay;

  SDL_Window* window_;
  std::unique_ptr<CellFont> font16_, font8_;
  WindowPicture picture_;
  WindowLayout layout_;
  bool squarePixels_ = false, fullScreen_ = false;
  bool redrawAll_ = true;  // the window lost what it showed (resized, exposed)
  std::uint32_t palette_[16] = {};
  bool paletteMono_ = false;
  std::vector<PictureRect> changed_;
  std::vector<SDL_Rect> windowRects_;
  Milliseconds refreshInterval_{16};
  TimePoint lastShown_{};
  TimePoint epoch_{};
  int presents_ = 0;
  bool blinkShown_ = true;
  std::unique_ptr<ScreenModel> lastChildCells_;
  std::atomic<int> childFrames_{0}, coveredChildFrames_{0};
  int connection_ = -1;  // the display's socket, to wait on; -1 when not known
  bool mouseReporting_ = false;
  bool swallowText_ = false;  // the text of a key press that was taken as a key
  bool quitTold_ = false;
  bool pumpDue_ = true;  // the display library's queue may hold events
  bool left_ = false, right_ = false, middle_ = false;
};
