#include "platform/machine/pump.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/machine/console.h"
#include "platform/machine/mouse_driver.h"

std::uint64_t gConsoleActivity = 0;
std::uint64_t gPumpSleeps = 0;
std::uint32_t pump_internal::gCallsUntilClockLook = 1;
std::atomic<bool> pump_internal::gInputMayWait{false};

namespace {

void BiosTimerHandler() {}
void BiosKeyboardHandler();

InterruptHandler gTimerVector = BiosTimerHandler;
InterruptHandler gKeyboardVector = BiosKeyboardHandler;
PumpWaitHook gWaitHook = nullptr;
InputEvent gCurrentKey;
bool gKeysToChild = false;
std::uint32_t gTicks = 0;

TimePoint gNextTick;
TimePoint gLastInputRead;
TimePoint gLastPresent;
std::uint64_t gPresentedGeneration = ~std::uint64_t{0};
std::vector<InputEvent> gEvents;

// After a stall (a suspended process, a slow terminal) the ticks that were
// missed are dropped rather than delivered in a burst, as a PC loses them.
constexpr std::chrono::seconds kLongestTickBacklog{2};
// On a host that does not tell of its input, a busy loop that looks at the
// clock at most kLookInterval apart reads input within kInputInterval +
// kLookInterval: under a millisecond.
constexpr std::chrono::microseconds kInputInterval{850};
constexpr std::chrono::microseconds kLookInterval{100};
// The most calls between two looks: 1024 calls of a few nanoseconds each
// are a few microseconds, and a look costs about 20 ns; should the items
// turn a thousand times dearer at once (a run of full-screen clears after
// plain text), the first look after the change is a few milliseconds late,
// and the count halves from there.
constexpr std::uint32_t kMostCallsBetweenLooks = 1u << 10;

// The busy key test's count: calls between two looks at the clock, doubled
// while the calls come faster than the interval asks, halved when slower.
std::uint32_t gCallsBetweenLooks = 1;
TimePoint gLastLook;

// A key that gives no code (a shift key alone, a key let go) puts nothing
// in the buffer.
void BiosKeyboardHandler() {
  if (!gKeysToChild && gCurrentKey.kind == InputKind::Key) PushKey(gCurrentKey.ascii, gCurrentKey.scan);
}

void DeliverTicks(TimePoint now) {
  if (now - gNextTick > kLongestTickBacklog) gNextTick = now;
  while (now >= gNextTick) {
    gNextTick += kTickPeriod;
    ++gTicks;
    gTimerVector();
  }
}

void Dispatch(const InputEvent& event) {
  switch (event.kind) {
    case InputKind::Key:
    case InputKind::KeyChange:
      gCurrentKey = event;
      gKeyboardVector();
      break;
    case InputKind::Wheel:
      MouseDriverWheel(event.notches);
      break;
    case InputKind::Mouse: {
      const int column = MouseDriverColumn(), row = MouseDriverRow();
      if (event.pixelX >= 0) {
        MouseDriverReportPixel(event.pixelX, event.pixelY, event.left, event.right, event.middle);
      } else {
        MouseDriverReport(event.column, event.row, event.left, event.right, event.middle);
      }
      // The pointer is drawn into the frame: a shown pointer that moved
      // makes a frame due, as a change of the screen does.
      if (MouseDriver().showCounter == 0 && (column != MouseDriverColumn() || row != MouseDriverRow())) {
        ++gScreenGeneration;
      }
      break;
    }
    case InputKind::Break:
      RaiseBreak();
      break;
    case InputKind::Quit:
      throw ProgramExit{event.code};
  }
}

void ReadInput(Host& host, TimePoint now) {
  gLastInputRead = now;
  gEvents.clear();
  host.ReadInput(gEvents);
  for (const InputEvent& event : gEvents) Dispatch(event);
}

void Present(Host& host, TimePoint now) {
  gLastPresent = now;
  gPresentedGeneration = gScreenGeneration;
  const MouseDriverState& mouse = MouseDriver();
  host.Present(Frame{Screen(), mouse.showCounter == 0, MouseDriverColumn(), MouseDriverRow()});
}

void PumpAt(Host& host, TimePoint now) {
  DeliverTicks(now);
  if (now - gLastInputRead >= kInputInterval) ReadInput(host, now);
  if (now - gLastPresent >= kFramePeriod) Present(host, now);
}

// A tick or a frame that falls due shortly before a wait would end anyway
// is delivered at that end, a little late: one wake-up serves both.
constexpr std::chrono::milliseconds kLongestFold = kFramePeriod;

// The moment the pump must run again even if no input arrives: the next
// tick, and a frame only when the screen has changed.
TimePoint NextDue(TimePoint deadline) {
  TimePoint due = deadline;
  TimePoint first = gNextTick, second = TimePoint::max();
  if (gScreenGeneration != gPresentedGeneration) second = gLastPresent + kFramePeriod;
  if (second < first) std::swap(first, second);
  for (const TimePoint at : {first, second}) {
    if (at < due && due - at > kLongestFold) due = at;
  }
  return due;
}

}  // namespace

InterruptHandler GetTimerVector() { return gTimerVector; }
void SetTimerVector(InterruptHandler handler) { gTimerVector = handler; }
InterruptHandler GetKeyboardVector() { return gKeyboardVector; }
void SetKeyboardVector(InterruptHandler handler) { gKeyboardVector = handler; }
const InputEvent& CurrentKeyEvent() { return gCurrentKey; }
std::uint32_t TimerTicks() { return gTicks; }

void DeliverDueTicks() { DeliverTicks(CurrentHost().Now()); }

TimePoint NextTickDue() { return gNextTick; }

void DeliverChildKeys() {
  gKeysToChild = true;
  gCurrentKey = InputEvent{};
  gKeyboardVector();
  gKeysToChild = false;
}

void ResetPump() {
  gKeysToChild = false;
  const TimePoint now = CurrentHost().Now();
  gTimerVector = BiosTimerHandler;
  gKeyboardVector = BiosKeyboardHandler;
  gTicks = 0;
  gNextTick = now + std::chrono::duration_cast<Clock::duration>(kTickPeriod);
  gLastInputRead = now - kInputInterval;
  gLastPresent = now - kFramePeriod;
  gPresentedGeneration = ~std::uint64_t{0};
  gCallsBetweenLooks = 1;
  pump_internal::gCallsUntilClockLook = 1;
  pump_internal::gInputMayWait.store(false);
  gLastLook = now;
}

void Pump() {
  Host& host = CurrentHost();
  PumpAt(host, host.Now());
}

void InputMayWait() { pump_internal::gInputMayWait.store(true, std::memory_order_release); }

void pump_internal::BusyPump() {
  Host& host = CurrentHost();
  const TimePoint now = host.Now();
  if (gCallsUntilClockLook == 0) {
    const auto since = now - gLastLook;
    if (since < kLookInterval / 2) {
      gCallsBetweenLooks = std::min(2 * gCallsBetweenLooks, kMostCallsBetweenLooks);
    } else if (since > kLookInterval) {
      gCallsBetweenLooks = std::max(gCallsBetweenLooks / 2, 1u);
    }
    gCallsUntilClockLook = gCallsBetweenLooks;
    gLastLook = now;
  }
  // Input that a host has told of is read now, not at the next interval.
  if (gInputMayWait.exchange(false, std::memory_order_acquire)) gLastInputRead = now - kInputInterval;
  PumpAt(host, now);
}

void PumpStep(TimePoint deadline, SleepKind kind) {
  Host& host = CurrentHost();
  ++gPumpSleeps;
  if (kind == SleepKind::Waiting && gScreenGeneration != gPresentedGeneration) Present(host, host.Now());
  if (gWaitHook != nullptr) gWaitHook();
  host.WaitUntil(NextDue(deadline));
  const TimePoint now = host.Now();
  DeliverTicks(now);
  ReadInput(host, now);
  if (now - gLastPresent >= kFramePeriod) Present(host, now);
}

// Nothing but the next tick, a frame or input ends the sleep: the tick
// comes within 55 ms whatever the deadline.
void PumpIdle() { PumpStep(TimePoint::max()); }


void PresentNow() {
  Host& host = CurrentHost();
  Present(host, host.Now());
}

void SetPumpWaitHook(PumpWaitHook hook) { gWaitHook = hook; }
