/*
 * Plays scripted input against a virtual clock and records what the program sends out. The script
 * methods build events that Add keeps sorted by time; WaitUntil moves the clock without sleeping,
 * and ReadInput then hands over what has come due. Present, the speaker calls and RunChild stamp
 * their records from the same clock.
 */
#include "platform/machine/scripted_host.h"

#include <algorithm>

#include "platform/machine/pc_keys.h"

ScriptedHost::ScriptedHost() : start_(TimePoint{} + std::chrono::hours(1)), now_(start_), lastEvent_(start_) {}

Milliseconds ScriptedHost::Elapsed() const { return std::chrono::duration_cast<Milliseconds>(now_ - start_); }

void ScriptedHost::Advance(Milliseconds by) { now_ += by; }

void ScriptedHost::Add(Milliseconds at, const InputEvent& event) {
  const TimePoint when = start_ + at;
  // The upper bound puts an event after those with an equal time, so the characters of one TypeAt
  // call come out in the order of the text.
  auto place = std::upper_bound(script_.begin(), script_.end(), when,
                                [](TimePoint t, const Scripted& s) { return t < s.at; });
  script_.insert(place, Scripted{when, event});
  lastEvent_ = std::max(lastEvent_, when);
}

void ScriptedHost::KeyAt(Milliseconds at, std::uint8_t ascii, std::uint8_t scan) { Add(at, PcKeyEvent(ascii, scan)); }

void ScriptedHost::TypeAt(Milliseconds at, std::string_view text) {
  for (char c : text) KeyAt(at, static_cast<std::uint8_t>(c));
}

void ScriptedHost::MouseAt(Milliseconds at, int column, int row, bool left, bool right, bool middle) {
  InputEvent event;
  event.kind = InputKind::Mouse;
  event.column = column;
  event.row = row;
  event.left = left;
  event.right = right;
  event.middle = middle;
  Add(at, event);
}

void ScriptedHost::Click(int column, int row) {
  MouseAt(Elapsed(), column, row, true);
  MouseAt(Elapsed() + Milliseconds(50), column, row, false);
}

void ScriptedHost::WheelAt(Milliseconds at, int notches) {
  InputEvent event;
  event.kind = InputKind::Wheel;
  event.notches = notches;
  Add(at, event);
}

void ScriptedHost::KeyChangeAt(Milliseconds at) {
  InputEvent event;
  event.kind = InputKind::KeyChange;
  Add(at, event);
}

void ScriptedHost::BreakAt(Milliseconds at) {
  InputEvent event;
  event.kind = InputKind::Break;
  Add(at, event);
}

void ScriptedHost::QuitAt(Milliseconds at, int code) {
  InputEvent event;
  event.kind = InputKind::Quit;
  event.code = code;
  Add(at, event);
}

void ScriptedHost::WaitUntil(TimePoint deadline) {
  TimePoint next = deadline;
  if (!script_.empty()) next = std::min(next, script_.front().at);
  // A deadline or event already past leaves the clock where it is: it never runs backwards here.
  // At 100 ms, with a deadline of 155 and an event at 120, it moves to 120.
  now_ = std::max(now_, next);
  if (script_.empty() && now_ - lastEvent_ > idleLimit) throw ScriptExhausted();
}

void ScriptedHost::ReadInput(std::vector<InputEvent>& events) {
  while (!script_.empty() && script_.front().at <= now_) {
    events.push_back(script_.front().event);
    script_.pop_front();
  }
}

void ScriptedHost::Present(const Frame& frame) {
  if (gScreenGeneration == presentedGeneration_) return;
  // A hidden pointer counts as 0, 0, so hiding it is also a change that sets pointerShownAt.
  const int column = frame.pointerVisible ? frame.pointerColumn : 0;
  const int row = frame.pointerVisible ? frame.pointerRow : 0;
  if (column != pointerColumn || row != pointerRow) {
    pointerColumn = column;
    pointerRow = row;
    pointerShownAt = Elapsed();
  }
  // The record is complete before the watcher runs, so the watcher finds this frame already
  // counted.
  presentedGeneration_ = gScreenGeneration;
  ++framesPresented;
  lastFrameAt = Elapsed();
  if (frameWatcher) frameWatcher(frame);
}

void ScriptedHost::SpeakerTone(unsigned hz) {
  // Only a change of pitch is recorded; a tone repeated while it sounds adds nothing.
  if (hz == speakerHz_) return;
  speakerHz_ = hz;
  tones.push_back({Elapsed(), hz});
}

void ScriptedHost::SpeakerOff() {
  if (speakerHz_ == 0) return;
  speakerHz_ = 0;
  tones.push_back({Elapsed(), 0});
}

ChildResult ScriptedHost::RunChild(const ChildCommand& command, const Frame& frame) {
  children.push_back({command, Elapsed()});
  // A childRunner replaces the default run altogether: childRunTime is then not added, and the
  // clock moves only if the runner advances it.
  if (childRunner) return childRunner(command, frame);
  now_ += childRunTime;
  return ChildResult{};
}
