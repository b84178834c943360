// The pump stands in for the PC's interrupts. Every waiting or polling
// console operation calls Pump(), which delivers the timer ticks that have
// fallen due (18.2065 a second, through the timer vector), hands new input
// to the keyboard vector one event at a time, and presents the screen when
// a frame is due or the program is about to wait with a changed screen.
// There are no threads behind it: the hooks run between two console
// operations, as they ran between two instructions on the PC.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/machine/host.h"

// An interrupt vector: the handler that runs on a timer tick or a key event.
// A hook keeps the vector it replaces and calls it at its end, as a chained
// interrupt handler does.
using InterruptHandler = void (*)();

InterruptHandler GetTimerVector();
void SetTimerVector(InterruptHandler handler);
InterruptHandler GetKeyboardVector();
void SetKeyboardVector(InterruptHandler handler);

// The key event that the keyboard vector is handling now. The handler that
// was installed first (the keyboard BIOS) puts it into the key buffer.
const InputEvent& CurrentKeyEvent();

// Timer ticks delivered since the pump started (the BIOS tick count).
std::uint32_t TimerTicks();

inline constexpr std::chrono::nanoseconds kTickPeriod{54925493};  // 1 / 18.2065 s
inline constexpr std::chrono::milliseconds kFramePeriod{16};

// Delivers due ticks and new input, presents the screen when a frame is due.
void Pump();

// A host that learns of input between two pumps (a thread that watches the
// terminal) says so here, from any thread. The display's key test, which
// runs before every item of a file and so cannot read the clock each time,
// pumps at its next call; otherwise it reads the clock only every so many
// calls, a count kept to about a tenth of a millisecond of work, for the
// ticks and frames (KeyWaitingWithoutPause in platform/machine/console.h).
void InputMayWait();
// What a sleep of the pump does with a screen that differs from the last
// frame. The frame clock is there to keep the terminal from being written
// more often than it can be looked at while output keeps coming; a program
// that sleeps for input or for a pause of its own has nothing more to draw
// for now, and holding the frame back would only make it late.
enum class SleepKind {
  // The program waits (for input, a tick, or the end of its own pause): the
  // changed screen is presented before the sleep, whatever the frame clock
  // says.
  Waiting,
  // Output keeps coming between short waits (a display at a delay): frames
  // keep to the frame clock, as they do while output is written busily.
  Pacing,
};

// Called by a polling loop when a poll found nothing new: presents a
// changed screen, then sleeps until the next tick, a frame that is due, or
// input, so that waiting costs no CPU.
void PumpIdle();
// One step of a wait: sleeps until `deadline`, the next tick or frame, or
// input, whichever comes first, then delivers what is due. A wait that must
// look at something between its steps (a break, a key) is made of these;
// none lasts longer than one tick.
void PumpStep(TimePoint deadline, SleepKind kind = SleepKind::Waiting);
// Presents the screen now, whatever the frame timer says.
void PresentNow();

// What a service does before every sleep of the pump (the audio output
// pauses a device that has played out its last tone), installed by that
// service as the hooks are. One at a time; the pump's start leaves it.
using PumpWaitHook = void (*)();
void SetPumpWaitHook(PumpWaitHook hook);

// While a child has the terminal the hooks still run: the ticks that fall
// due go to the timer vector, and each burst of the user's keys goes to the
// keyboard vector (the saver counts it) while the keys themselves are the
// child's, so the key buffer keeps none of them.
void DeliverDueTicks();
TimePoint NextTickDue();
void DeliverChildKeys();

// Starts the pump on the installed host: the tick and frame clocks begin now
// and the vectors are the BIOS's own. Called once by the console's start-up.
void ResetPump();

// Counts the sleeps of PumpStep: a poll that follows another poll's sleep
// has had its wait already.
extern std::uint64_t gPumpSleeps;

// Counts console operations other than polls. A polling loop whose count has
// not moved since its last poll is idle and may sleep.
extern std::uint64_t gConsoleActivity;

namespace pump_internal {
// Calls of the busy key test left before it looks at the clock.
extern std::uint32_t gCallsUntilClockLook;
extern std::atomic<bool> gInputMayWait;
// The busy key test's pump: when the count has run out or input may wait.
void BusyPump();
}  // namespace pump_internal
