#include "mouse/mouse.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "platform/machine/console.h"
#include "platform/machine/host.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/pump.h"
#include "state/program_settings.h"

std::uint16_t MouseCellWidth = 8;
std::uint16_t MouseCellHeight = 8;
MouseRegisters MouseRegisterBlock;

namespace {

constexpr std::string_view kSignature = "LOGITECH MOUSE";
constexpr std::size_t kSignatureOffset = 16;

enum : std::uint16_t { kReset = 0, kShow = 1, kHide = 2, kRead = 3, kSetPosition = 4 };

// What the previous MousePoll saw. A poll that sees the same again belongs to
// a loop that waits for the mouse (a button held outside every zone, for
// one): it lets the host sleep a moment instead of spinning. A poll that sees
// something new counts as work done, so that the key test that follows it in
// a waiting loop answers at once instead of sleeping too.
struct PollReading {
  std::uint16_t bx = 0xFFFF, cx = 0xFFFF, dx = 0xFFFF;
  bool operator==(const PollReading&) const = default;
};
PollReading gLastReading;
// When the previous poll ended, and the console's activity count then. A
// poll that follows a pause of the program (a dialog's pass that acted on a
// held button and waited its pause: time has passed and the console was
// used) reads at once, so that a held button repeats at the pace of the
// pause and not at the next timer tick's. Time alone (another wait's sleep)
// or console work alone (a pass that only drew) leaves the poll a waiting
// loop's, which sleeps.
TimePoint gLastPollEnd{};
std::uint64_t gActivityAtLastPoll = 0;
constexpr auto kPauseBetweenPolls = std::chrono::milliseconds(1);

// The wheel's notches that polls have read and no dialog has taken yet.
int gWheelSteps = 0;
constexpr int kMostWheelSteps = 127;

bool AfterPause() {
  return gConsoleActivity != gActivityAtLastPoll && CurrentHost().Now() - gLastPollEnd >= kPauseBetweenPolls;
}

// What the poll would read now, leaving a press not read yet to the poll.
PollReading DriverReading() {
  std::uint16_t bx = 0, cx = 0, dx = 0;
  MouseDriverPeek(bx, cx, dx);
  return {bx, cx, dx};
}

void PumpForPoll() {
  if (DriverReading() == gLastReading && !AfterPause()) {
    PollPause();
  } else {
    Pump();
  }
  CheckBreak();
}

void CallFunction(std::uint16_t function, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  std::uint16_t ax = function, bx = 0;
  MouseCall(ax, bx, cx, dx);
}

}  // namespace

void StartMouseInterface() {
  MouseCellWidth = 8;
  MouseCellHeight = 8;
  MouseRegisterBlock = MouseRegisters{};
  gLastReading = PollReading{};
  gLastPollEnd = TimePoint{};
  gActivityAtLastPoll = 0;
  gWheelSteps = 0;
}

void MouseCall(std::uint16_t& ax, std::uint16_t& bx, std::uint16_t& cx, std::uint16_t& dx) {
  MouseDriverCall(ax, bx, cx, dx);
}

bool MouseReset() {
  std::uint16_t ax = kReset, bx = 0, cx = 0, dx = 0;
  MouseCall(ax, bx, cx, dx);
  gWheelSteps = 0;
  return ax == 0xFFFF;
}

void MouseShow() { CallFunction(kShow); }
void MouseHide() { CallFunction(kHide); }

// The timer hook reads the position on every tick: it must not take a
// click that no poll has read yet, so it reads the position as function 3
// would give it, without reading the buttons.
void MouseReadPixels(unsigned& x, unsigned& y) {
  std::uint16_t bx = 0, cx = 0, dx = 0;
  MouseDriverPeek(bx, cx, dx);
  x = cx;
  y = dx;
}

void MouseSetPosition(unsigned x, unsigned y) {
  CallFunction(kSetPosition, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
}

void MousePoll(unsigned& column, unsigned& row, std::uint8_t& left, std::uint8_t& middle, std::uint8_t& right) {
  PumpForPoll();
  MouseRegisters& r = MouseRegisterBlock;
  r.ax = kRead;
  MouseCall(r.ax, r.bx, r.cx, r.dx);
  const PollReading reading{r.bx, r.cx, r.dx};
  if (reading != gLastReading) ++gConsoleActivity;
  gLastReading = reading;
  gLastPollEnd = CurrentHost().Now();
  gActivityAtLastPoll = gConsoleActivity;
  column = r.cx / MouseCellWidth + 1u;
  row = r.dx / MouseCellHeight + 1u;
  left = (r.bx & 1) ? 1 : 0;
  right = (r.bx & 2) ? 1 : 0;
  middle = (r.bx & 4) ? 1 : 0;
  const int notches = static_cast<std::int8_t>(r.bx >> 8);
  gWheelSteps = std::clamp(gWheelSteps + notches, -kMostWheelSteps, kMostWheelSteps);
}

int TakeWheelStep() {
  if (gWheelSteps == 0) return 0;
  const int step = gWheelSteps < 0 ? -1 : 1;
  gWheelSteps -= step;
  return step;
}

bool WheelStepsKept() { return gWheelSteps != 0; }

void ForgetWheelSteps() { gWheelSteps = 0; }

// The driver has no function that tells the counter; the platform's driver
// shows it to the mouse layer, which puts it back through the driver's own
// show and hide. Without a driver neither changes it, and nothing is done.
PointerAsFound::PointerAsFound() : found_(MouseDriver().showCounter) {}

PointerAsFound::~PointerAsFound() {
  const int off = found_ - MouseDriver().showCounter;
  for (int i = 0; i < off; ++i) MouseShow();
  for (int i = 0; i > off; --i) MouseHide();
}

// There is no driver code in memory to look into here. The platform's driver
// keeps the bytes of its entry point, and they carry its own name, never the
// other make's, so a mouse found here is always announced as the common
// compatible kind.
bool MouseSignatureCheck() {
  const std::string& code = MouseDriver().entryCode;
  if (code.size() < kSignatureOffset + kSignature.size()) return false;
  return std::string_view(code).substr(kSignatureOffset, kSignature.size()) == kSignature;
}

void SetMouseEnabled(bool on) {
  Settings.MouseEnabled = on ? 1 : 0;
  if (HostInstalled()) CurrentHost().SetMouseReporting(on);
}
