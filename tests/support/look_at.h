// Test support: a look at the machine at a given moment of the virtual
// clock, from the timer interrupt, while the program waits or works.
#pragma once

#include <functional>
#include <utility>

#include "platform/machine/pump.h"
#include "platform/machine/scripted_host.h"

// Runs `look` once, on the first timer tick at or after `at` (virtual ms).
class LookAt {
 public:
  LookAt(ScriptedHost& host, Milliseconds at, std::function<void()> look) {
    gHost = &host;
    gAt = at;
    gLook = std::move(look);
    gChained = GetTimerVector();
    SetTimerVector(Tick);
  }
  ~LookAt() {
    SetTimerVector(gChained);
    gLook = nullptr;
  }
  LookAt(const LookAt&) = delete;
  LookAt& operator=(const LookAt&) = delete;
  static bool Looked() { return !gLook; }

 private:
  static void Tick() {
    if (gLook && gHost->Elapsed() >= gAt) {
      gLook();
      gLook = nullptr;
    }
    if (gChained) gChained();
  }
  static inline ScriptedHost* gHost = nullptr;
  static inline Milliseconds gAt{0};
  static inline std::function<void()> gLook;
  static inline InterruptHandler gChained = nullptr;
};
