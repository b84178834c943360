// The terminal host's waits on a real clock, with margins that leave the
// machine's speed out: a wait ends close to its deadline also below a
// millisecond, input that comes during a wait ends it and is read, and the
// input watch tells of a key while the program is busy, and of nothing else.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine/pump.h"
#include "platform/terminal/terminal_host.h"

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ioctl(master, TIOCSWINSZ, &size);
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  void Type(const std::string& bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  int master = -1, slave = -1;
};

std::unique_ptr<TerminalHost> OpenHost(Pty& pty) {
  std::string error;
  std::unique_ptr<TerminalHost> host = TerminalHost::OpenOn(pty.slave, pty.slave, error);
  EXPECT_TRUE(host) << error;
  return host;
}

bool Told() { return pump_internal::gInputMayWait.exchange(false); }

TEST(TerminalWaitTest, AWaitBelowAMillisecondIsNotRoundedUpToOne) {
  Pty pty;
  std::unique_ptr<TerminalHost> host = OpenHost(pty);
  ASSERT_TRUE(host);
  std::vector<double> waited;
  for (int i = 0; i < 60; ++i) {
    const TimePoint start = host->Now();
    host->WaitUntil(start + microseconds(300));
    waited.push_back(std::chrono::duration<double, std::micro>(host->Now() - start).count());
  }
  std::sort(waited.begin(), waited.end());
  EXPECT_GE(waited.front(), 300.0) << "a wait ended before its deadline";
  // A whole millisecond would be 1000 us at the least.
  EXPECT_LT(waited[waited.size() / 2], 800.0) << "the median wait, in us";
}

TEST(TerminalWaitTest, InputDuringAWaitEndsItAndIsRead) {
  Pty pty;
  std::unique_ptr<TerminalHost> host = OpenHost(pty);
  ASSERT_TRUE(host);
  std::thread typist([&pty] {
    std::this_thread::sleep_for(milliseconds(30));
    pty.Type("z");
  });
  const TimePoint start = host->Now();
  host->WaitUntil(start + std::chrono::seconds(20));
  const auto waited = host->Now() - start;
  std::vector<InputEvent> events;
  host->ReadInput(events);
  typist.join();
  EXPECT_LT(waited, std::chrono::seconds(10));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].ascii, 'z');
}

TEST(TerminalWaitTest, TheInputWatchTellsOfAKeyWhileTheProgramIsBusy) {
  Pty pty;
  std::unique_ptr<TerminalHost> host = OpenHost(pty);
  ASSERT_TRUE(host);
  std::vector<InputEvent> events;
  host->ReadInput(events);
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_FALSE(Told()) << "told of input while none came";

  // The program is busy: it neither waits nor reads, yet hears of the key.
  pty.Type("k");
  const TimePoint typed = host->Now();
  bool told = false;
  while (!(told = Told()) && host->Now() - typed < std::chrono::seconds(10)) std::this_thread::yield();
  ASSERT_TRUE(told) << "the key was not told of";
  host->ReadInput(events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].ascii, 'k');

  // Read, the key is not told of again.
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_FALSE(Told()) << "told again of input that was read";
}

TEST(TerminalWaitTest, TheInputWatchTellsOfCtrlCThroughTheSignalPipe) {
  Pty pty;
  std::unique_ptr<TerminalHost> host = OpenHost(pty);
  ASSERT_TRUE(host);
  std::vector<InputEvent> events;
  host->ReadInput(events);
  Told();
  // SIGINT is what a terminal with its own keys would send for Ctrl-C.
  raise(SIGINT);
  const TimePoint sent = host->Now();
  bool told = false;
  while (!(told = Told()) && host->Now() - sent < std::chrono::seconds(10)) std::this_thread::yield();
  EXPECT_TRUE(told);
  host->ReadInput(events);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, InputKind::Break);
}

}  // namespace
