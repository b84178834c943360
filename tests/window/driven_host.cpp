/*
 * Advances the script from inside the program's own host calls, on the program's thread. WaitUntil
 * and ReadInput run Step before the real host; Present only forwards and drains. A script
 * therefore moves only while the program keeps pumping.
 */
#include "driven_host.h"

#include <algorithm>
#include <stdexcept>

#include "platform/machine/console.h"
#include "support/scripted_console.h"

namespace {
constexpr std::chrono::milliseconds kStillFor{600};
constexpr std::chrono::milliseconds kLongestWait{20};
}  // namespace

bool ScreenShows(const std::string& text) {
  for (int row = 1; row <= ScreenRows(); ++row) {
    if (ScreenRowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

void DrivenHost::Step() {
  if (drain) drain();
  const TimePoint now = real_.Now();
  // Stillness counts from the pump that noticed a new generation, not from the drawing itself.
  if (!started_ || gScreenGeneration != seenGeneration_) {
    seenGeneration_ = gScreenGeneration;
    lastChange_ = now;
  }
  if (!started_) {
    started_ = true;
    stepStart_ = now;
  }
  if (Done()) return;
  const DrivenStep& step = steps_[next_];
  const bool textShown = ScreenShows(step.waitFor);
  if (textShown && !textShown_) shownSince_ = now;
  textShown_ = textShown;
  const bool shown = textShown && (!step.still || now - lastChange_ >= kStillFor) && now - shownSince_ >= step.shownFor &&
                     (!step.also || step.also());
  if (shown) {
    ++next_;
    // Cleared so a next step waiting for the same text times its shownFor afresh.
    textShown_ = false;
    stepStart_ = now;
    if (step.act) step.act();
    return;
  }
  if (now - stepStart_ > patience) {
    throw std::runtime_error("the screen never showed \"" + step.waitFor + "\"" + (step.still ? " standing still" : "") +
                             "; it shows:\n" + ScreenDump());
  }
}

void DrivenHost::WaitUntil(TimePoint deadline) {
  Step();
  // A deadline 5 s away returns after 20 ms, so the script is polled again.
  real_.WaitUntil(std::min(deadline, real_.Now() + kLongestWait));
}

void DrivenHost::ReadInput(std::vector<InputEvent>& events) {
  // Stepping first lets input pushed by act be read in this same call.
  Step();
  real_.ReadInput(events);
}

void DrivenHost::Present(const Frame& frame) {
  real_.Present(frame);
  if (drain) drain();
}
