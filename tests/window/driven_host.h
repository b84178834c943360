// Test support: a real host driven by a script of steps. Each step waits
// until the screen shows a text (and, when asked, has stood still for a
// while), then acts: pushes SDL events into the window's queue, writes a
// key's bytes to a terminal, sends a signal. The host itself reads the
// input as it would a user's, so the whole path from the event to the key
// code is the real one. A step that is not reached in time ends the run
// with an exception that shows the screen, never a hang.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/host.h"

struct DrivenStep {
  std::string waitFor;  // a text on the screen (CP437 bytes)
  bool still = false;   // and the screen unchanged for a while
  std::function<void()> act;
  // And the text shown for this long (an animated screen is never still).
  std::chrono::milliseconds shownFor{0};
  // And this holds (a file the program writes, say), when given.
  std::function<bool()> also;
};

class DrivenHost : public Host {
 public:
  DrivenHost(Host& real, std::vector<DrivenStep> steps) : real_(real), steps_(std::move(steps)) {}

  // Called at every pump, to read what a terminal writes, say.
  std::function<void()> drain;
  std::chrono::seconds patience{30};

  TimePoint Now() override { return real_.Now(); }
  void WaitUntil(TimePoint deadline) override;
  void ReadInput(std::vector<InputEvent>& events) override;
  void Present(const Frame& frame) override;
  void Bell() override { real_.Bell(); }
  void SpeakerTone(unsigned hz) override { real_.SpeakerTone(hz); }
  void SpeakerOff() override { real_.SpeakerOff(); }
  void SetMouseReporting(bool on) override { real_.SetMouseReporting(on); }
  bool CanReportMouse() override { return real_.CanReportMouse(); }
  ChildResult RunChild(const ChildCommand& command, const Frame& frame) override {
    if (beforeChild) beforeChild();
    return real_.RunChild(command, frame);
  }
  // Called as a child is about to start: the input meant for it.
  std::function<void()> beforeChild;

  bool Done() const { return next_ == steps_.size(); }

 private:
  void Step();

  Host& real_;
  std::vector<DrivenStep> steps_;
  std::size_t next_ = 0;
  bool started_ = false;
  TimePoint stepStart_{}, lastChange_{};
  bool textShown_ = false;
  TimePoint shownSince_{};
  std::uint64_t seenGeneration_ = 0;
};

// Whether a text stands anywhere on the console's screen.
bool ScreenShows(const std::string& text);
