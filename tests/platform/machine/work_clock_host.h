// A host for tests of the pump's timing: a virtual clock that the test
// moves by the cost of each item of work it pretends to do, and a record of
// how often the clock was read, input was read and the host slept.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/machine/host.h"
#include "platform/machine/pump.h"
#include "platform/text/screen_model.h"

// A host whose clock the test moves by the cost of each item of work; it
// counts the looks at the clock and hands over one key at `keyAt`. Told
// hosts say when the key arrives, as the terminal host's input watch does.
class WorkClockHost : public Host {
 public:
  TimePoint now = TimePoint{} + std::chrono::hours(1);
  TimePoint keyAt = TimePoint::max();
  bool tells = false;
  long clockReads = 0, inputReads = 0, waits = 0, frames = 0;

  void Work(std::chrono::nanoseconds cost) {
    const bool before = now < keyAt;
    now += cost;
    if (tells && before && now >= keyAt) InputMayWait();
  }

  TimePoint Now() override {
    ++clockReads;
    return now;
  }
  // Input ends a sleep, as the terminal's does.
  void WaitUntil(TimePoint deadline) override {
    ++waits;
    now = std::max(now, std::min(deadline, keyAt));
  }
  void ReadInput(std::vector<InputEvent>& events) override {
    ++inputReads;
    if (now < keyAt) return;
    keyAt = TimePoint::max();
    InputEvent key;
    key.ascii = 'k';
    events.push_back(key);
  }
  void Present(const Frame&) override {
    if (gScreenGeneration != presented_) ++frames;
    presented_ = gScreenGeneration;
  }
  void Bell() override {}
  void SpeakerTone(unsigned) override {}
  void SpeakerOff() override {}
  void SetMouseReporting(bool) override {}
  bool CanReportMouse() override { return false; }

 private:
  std::uint64_t presented_ = ~std::uint64_t{0};
};

