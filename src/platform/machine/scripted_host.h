// A host for tests: a virtual clock that waits advance at once, a script of
// keys and mouse states at given times, and a record of what the program
// sent out (tones, bells, frames, mouse reporting).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/machine/host.h"

// Thrown when the program waits for input after the script has run out, so
// that a test fails instead of hanging.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the program waits for input after the end of the script") {}
};

struct ToneRecord {
  Milliseconds at;  // virtual time since the host started
  unsigned hz;      // 0: the speaker was switched off
};

class ScriptedHost : public Host {
 public:
  ScriptedHost();

  // The script. Times are virtual milliseconds since the host started; an
  // event becomes input once the clock has reached its time.
  void KeyAt(Milliseconds at, std::uint8_t ascii, std::uint8_t scan = 0);
  void ExtendedKeyAt(Milliseconds at, std::uint8_t scan) { KeyAt(at, 0, scan); }
  void TypeAt(Milliseconds at, std::string_view text);
  void MouseAt(Milliseconds at, int column, int row, bool left = false, bool right = false,
               bool middle = false);
  // The wheel turned: below 0 notches up, above 0 down.
  void WheelAt(Milliseconds at, int notches);
  // A key went down or up without a key code (a shift key alone, a release).
  void KeyChangeAt(Milliseconds at);
  void BreakAt(Milliseconds at);
  void QuitAt(Milliseconds at, int code);
  // Shorthands for input that is there at once.
  void Key(std::uint8_t ascii, std::uint8_t scan = 0) { KeyAt(Elapsed(), ascii, scan); }
  void ExtendedKey(std::uint8_t scan) { KeyAt(Elapsed(), 0, scan); }
  void Type(std::string_view text) { TypeAt(Elapsed(), text); }
  void Click(int column, int row);  // press and release, 50 ms apart

  Milliseconds Elapsed() const;
  void Advance(Milliseconds by);
  bool ScriptDone() const { return script_.empty(); }

  // How long the program may wait after the last scripted event before the
  // host gives up with ScriptExhausted.
  Milliseconds idleLimit{std::chrono::minutes(30)};
  bool canReportMouse = true;

  // The record.
  std::vector<ToneRecord> tones;
  int bells = 0;
  int framesPresented = 0;
  // The frames that showed a change, and when the last of them came.
  Milliseconds lastFrameAt{0};
  // Shown each frame that showed a change, as it comes (Elapsed() tells
  // when): a test that must know every frame and its time looks here.
  std::function<void(const Frame&)> frameWatcher;
  // Where the last frame showed the pointer (0, 0: hidden) and when.
  int pointerColumn = 0, pointerRow = 0;
  Milliseconds pointerShownAt{0};
  bool mouseReporting = false;
  // The children the program ran, in order, and when each started.
  struct ChildRecord {
    ChildCommand command;
    Milliseconds at;
  };
  std::vector<ChildRecord> children;
  // What a child does: by default it runs for `childRunTime` of the virtual
  // clock and ends with the result 0. A test may look at the frame it
  // starts on, or give another result.
  std::function<ChildResult(const ChildCommand&, const Frame&)> childRunner;
  Milliseconds childRunTime{1000};

  TimePoint Now() override { return now_; }
  void WaitUntil(TimePoint deadline) override;
  void ReadInput(std::vector<InputEvent>& events) override;
  void Present(const Frame& frame) override;
  void Bell() override { ++bells; }
  void SpeakerTone(unsigned hz) override;
  void SpeakerOff() override;
  void SetMouseReporting(bool on) override { mouseReporting = on; }
  bool CanReportMouse() override { return canReportMouse; }
  ChildResult RunChild(const ChildCommand& command, const Frame& frame) override;

 private:
  struct Scripted {
    TimePoint at;
    InputEvent event;
  };
  void Add(Milliseconds at, const InputEvent& event);

  TimePoint start_;
  TimePoint now_;
  TimePoint lastEvent_;
  std::deque<Scripted> script_;
  std::uint64_t presentedGeneration_ = ~std::uint64_t{0};
  unsigned speakerHz_ = 0;
};
