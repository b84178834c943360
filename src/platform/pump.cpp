/*
 * Turns the host's clock and input events into calls of replaceable timer and keyboard handlers,
 * and the screen into frames. Pump does what is due without waiting, while PumpStep first waits on
 * the host for the next tick, frame or deadline. Both run ticks, then input, then the frame, so
 * the frame holds what the handlers just changed. ResetPump sets the time points that the rest
 * measures from.
 */
#include "platform/pump.h"

#include <algorithm>
#include <vector>

#include "platform/console.h"
#include "platform/mouse_driver.h"

std::uint64_t gConsoleActivity = 0;

namespace {

void BiosTimerHandler() {}
void BiosKeyboardHandler();

InterruptHandler gTimerVector = BiosTimerHandler;
InterruptHandler gKeyboardVector = BiosKeyboardHandler;
InputEvent gCurrentKey;
bool gKeysToChild = false;
std::uint32_t gTicks = 0;

TimePoint gNextTick;
TimePoint gLastInputRead;
TimePoint gLastPresent;
// All ones differs from a generation counted up from a low number, so NextDue treats the first
// screen as not yet presented.
std::uint64_t gPresentedGeneration = ~std::uint64_t{0};
std::vector<InputEvent> gEvents;

// After a stall (a suspended process, a slow terminal) the ticks that were
// missed are dropped rather than delivered in a burst, as a PC loses them.
constexpr std::chrono::seconds kLongestTickBacklog{2};
constexpr std::chrono::milliseconds kInputInterval{1};

void BiosKeyboardHandler() {
  if (!gKeysToChild) PushKey(gCurrentKey.ascii, gCurrentKey.scan);
}

void DeliverTicks(TimePoint now) {
  // A backlog of 3 seconds moves the due time to now, so the loop below delivers one tick instead
  // of the whole backlog.
  if (now - gNextTick > kLongestTickBacklog) gNextTick = now;
  while (now >= gNextTick) {
    // Moved on before the handler runs, so a handler that calls DeliverDueTicks does not get the
    // same tick again.
    gNextTick += kTickPeriod;
    ++gTicks;
    gTimerVector();
  }
}

void Dispatch(const InputEvent& event) {
  switch (event.kind) {
    case InputKind::Key:
      // The handler takes no arguments; it finds the key through CurrentKeyEvent, so this must be
      // set first.
      gCurrentKey = event;
      gKeyboardVector();
      break;
    case InputKind::Mouse: {
      const int column = MouseDriverColumn(), row = MouseDriverRow();
      // A negative pixelX marks a report that gives only a cell.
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
      // Leaves through ReadInput: the events after this one are lost and the pass presents no
      // frame.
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

// The moment the pump must run again even if no input arrives.
TimePoint NextDue(TimePoint deadline) {
  TimePoint due = std::min(deadline, gNextTick);
  if (gScreenGeneration != gPresentedGeneration) due = std::min(due, gLastPresent + kFramePeriod);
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

// Runs the keyboard vector with an empty event. The flag keeps the default handler from pushing
// that event as a key, while a handler set by the program still gets its call.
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
  // Set back by one interval, as is the frame time below, so the first Pump reads input and
  // presents at once.
  gLastInputRead = now - kInputInterval;
  gLastPresent = now - kFramePeriod;
  gPresentedGeneration = ~std::uint64_t{0};
}

void Pump() {
  Host& host = CurrentHost();
  const TimePoint now = host.Now();
  DeliverTicks(now);
  if (now - gLastInputRead >= kInputInterval) ReadInput(host, now);
  if (now - gLastPresent >= kFramePeriod) Present(host, now);
}

void PumpStep(TimePoint deadline) {
  Host& host = CurrentHost();
  host.WaitUntil(NextDue(deadline));
  const TimePoint now = host.Now();
  DeliverTicks(now);
  ReadInput(host, now);
  // Elapsed time alone decides here; a changed screen only shortens the wait, in NextDue.
  if (now - gLastPresent >= kFramePeriod) Present(host, now);
}

void PumpIdle(std::chrono::milliseconds longest) { PumpStep(CurrentHost().Now() + longest); }


void PresentNow() {
  Host& host = CurrentHost();
  Present(host, host.Now());
}
