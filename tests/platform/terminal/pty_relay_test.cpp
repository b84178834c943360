// The relay between a user's terminal (a pseudo-terminal whose far side the
// test reads and types on) and a real child: what the child writes and
// what the user types pass, screen switches do not, a hook that draws on
// the program's screen covers the child's in the program's own modes until
// a key brings back the child's, the terminal's modes are reset at the end,
// and answers the terminal sends after the child has gone are dropped.
#include "platform/terminal/pty_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "files/scratch_directory.h"
#include "platform/child/child_screen.h"
#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "platform/vt/renderer.h"
#include "support/machine_reset.h"

namespace {

// Time is the real clock's, so that the relay's ticks come; nothing else.
// The test may stop the clock (no wait of the relay's then runs out), or
// make it race (every look at it is a second later than the one before).
class ClockOnlyHost : public Host {
 public:
  TimePoint Now() override {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (racing_) return raced_ += std::chrono::seconds(1);
    return stopped_ ? stoppedAt_ : Clock::now();
  }
  void Stop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    stoppedAt_ = Clock::now();
    stopped_ = true;
  }
  void Race() {
    const std::lock_guard<std::mutex> lock(mutex_);
    raced_ = Clock::now();
    racing_ = true;
  }
  void WaitUntil(TimePoint deadline) override { std::this_thread::sleep_until(deadline); }
  void ReadInput(std::vector<InputEvent>&) override {}
  void Present(const Frame&) override {}
  void Bell() override {}
  void SpeakerTone(unsigned) override {}
  void SpeakerOff() override {}
  void SetMouseReporting(bool) override {}
  bool CanReportMouse() override { return false; }

 private:
  std::mutex mutex_;
  bool stopped_ = false, racing_ = false;
  TimePoint stoppedAt_{}, raced_{};
};

// The user: reads everything the terminal is sent, types when asked.
class User {
 public:
  User() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ioctl(master_, TIOCSWINSZ, &size);
    tcgetattr(slave, &mode);
    reader_ = std::thread([this] { Read(); });
  }
  ~User() {
    stop_ = true;
    reader_.join();
    close(slave);
    close(master_);
  }
  std::string Seen() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  // Waits until `text` has been seen, ten seconds at most.
  bool Sees(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Seen().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // Waits until `text` has been seen after the last `anchor`, ten seconds at most.
  bool SeesAfter(const std::string& anchor, const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      const std::string seen = Seen();
      const std::size_t at = seen.rfind(anchor);
      if (at != std::string::npos && seen.find(text, at) != std::string::npos) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void Type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
  // What is left to read on the terminal for the program once `expected`
  // has come (five seconds at most), and whatever came with it.
  std::string LeftToRead(const std::string& expected) {
    std::string left;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      pollfd in{slave, POLLIN, 0};
      const bool done = left.size() >= expected.size();
      if (poll(&in, 1, done ? 0 : 20) > 0) {
        char buffer[256];
        const ssize_t n = read(slave, buffer, sizeof buffer);
        if (n > 0) left.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (done || std::chrono::steady_clock::now() > end) return left;
    }
  }

  // The terminal in raw mode, as the program keeps it (its settings as
  // found, in `mode`, are still the child's).
  void Raw() {
    termios raw = mode;
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
  }

  int slave = -1;
  termios mode{};

 private:
  void Read() {
    while (!stop_) {
      pollfd in{master_, POLLIN, 0};
      if (poll(&in, 1, 20) <= 0) continue;
      char buffer[65536];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      const std::lock_guard<std::mutex> lock(mutex_);
      seen_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  int master_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string seen_;
  std::thread reader_;
};

// A timer hook that draws on the program's screen once asked, as the saver does.
std::atomic<bool> gCoverAsked{false};
int gKeyboardCalls = 0;
void CoveringTimerHook() {
  if (gCoverAsked.exchange(false)) {
    GotoCell(30, 12);
    WriteText("COVERING THE CHILD");
  }
}
void CountingKeyboardHook() { ++gKeyboardCalls; }

class PtyRelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine(&host_);
    ASSERT_TRUE(scratch_.Ready());
    gCoverAsked = false;
    gKeyboardCalls = 0;
  }
  void TearDown() override { ResetMachine(nullptr); }
  void Script(const std::string& name, const std::string& body) {
    std::ofstream(name) << "#!/bin/sh\n" << body;
    ASSERT_EQ(chmod(name.c_str(), 0755), 0);
  }
  ChildResult Relay(User& user, const std::string& path, std::string_view mouseOn = {}) {
    RelayTerminal terminal{user.slave, user.slave, user.mode, renderer_, mouseOn};
    return RelayChild(terminal, ChildCommand{path, {path}}, Frame{Screen(), false, 0, 0});
  }

  ClockOnlyHost host_;
  Renderer renderer_{ColourDepth::TrueColour, 80, 25};
  ScratchDirectory scratch_;
};

TEST_F(PtyRelayTest, OutputAndKeysPassScreenSwitchesDoNotAndTheModesAreResetAtTheEnd) {
  GotoCell(5, 3);
  WriteText("THE PROGRAM'S SCREEN");
  Script("./talk.exe",
         "printf 'before\\033[?1049hon the other screen\\n'\n"
         "printf 'name? '\nread name\n"
         "printf '\\033[?1049l\\033[?1000hgot %s\\n' \"$name\"\n");
  User user;
  std::thread typist([&] {
    if (user.Sees("name? ")) user.Type("Grace\r");
  });
  const ChildResult result = Relay(user, "./talk.exe");
  typist.join();
  EXPECT_EQ(result.errorCode, 0);
  EXPECT_EQ(result.endingSignal, 0);
  ASSERT_TRUE(user.Sees("got Grace"));
  // The end of the reset: the character sets, and autowrap off as the program draws.
  EXPECT_TRUE(user.SeesAfter("got Grace", "\x1b)B\x0f\x1b[?7l"));
  const std::string seen = user.Seen();
  EXPECT_NE(seen.find("THE PROGRAM'S SCREEN"), std::string::npos) << "the program's screen is drawn first";
  EXPECT_LT(seen.find("THE PROGRAM'S SCREEN"), seen.find("before"));
  EXPECT_NE(seen.find("on the other screen"), std::string::npos);
  EXPECT_EQ(seen.find("\x1b[?1049"), std::string::npos) << "a screen switch reached the terminal";
  EXPECT_EQ(seen.find("\x1b[?47"), std::string::npos);
  // A mode set in the same write as a screen switch still reaches the terminal.
  EXPECT_NE(seen.find("\x1b[?1000h"), std::string::npos);
  // After the child's last output: its mouse report off again, among the rest.
  const std::string after = seen.substr(seen.rfind("got Grace"));
  for (const char* reset : {"\x1b[?1000l", "\x1b[?1006l", "\x1b[r", "\x1b>", "\x1b[?1l", "\x1b[0m", "\x1b[?7l"}) {
    EXPECT_NE(after.find(reset), std::string::npos) << "not reset at the end: " << reset + 1;
  }
}

TEST_F(PtyRelayTest, WhatAHookDrawsCoversTheChildWhoseOutputWaitsForAKey) {
  SetTimerVector(CoveringTimerHook);
  SetKeyboardVector(CountingKeyboardHook);
  const std::string fifo = scratch_.Path() + "/go";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string done = scratch_.Path() + "/done";
  Script("./held.exe", "echo ready\nread go < '" + fifo + "'\necho HELD-BACK-LINE\n: > '" + done +
                           "'\nread key\necho \"got $key\"\n");
  User user;
  std::string beforeKey;
  std::thread typist([&] {
    if (!user.Sees("ready")) return;
    gCoverAsked = true;
    if (!user.Sees("COVERING THE CHILD")) return;
    std::ofstream(fifo) << "go\n";
    for (int i = 0; i < 1000 && !std::filesystem::exists(done); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    beforeKey = user.Seen();
    user.Type("k\r");
  });
  const ChildResult result = Relay(user, "./held.exe");
  typist.join();
  EXPECT_EQ(result.errorCode, 0);
  ASSERT_TRUE(user.Sees("got k")) << user.Seen();
  const std::string seen = user.Seen();
  ASSERT_FALSE(beforeKey.empty());
  EXPECT_EQ(beforeKey.find("HELD-BACK-LINE"), std::string::npos) << "the child's output passed while covered";
  // The key gives the child its screen back, held-back output included,
  // and then reaches the child.
  const std::size_t held = seen.find("HELD-BACK-LINE", beforeKey.size());
  EXPECT_NE(held, std::string::npos);
  EXPECT_LT(held, seen.find("got k"));
  EXPECT_GE(gKeyboardCalls, 1) << "the keyboard vector heard the key";
  EXPECT_FALSE(KeyCodeWaiting('k')) << "the child's key is not the program's";
}

// The user's terminal, as it stands after the bytes it was sent.
std::string DescribeModes(const ChildModes& m) {
  return "region " + std::to_string(m.regionTop) + "-" + std::to_string(m.regionBottom) + (m.origin ? " origin" : "") +
         (m.cursorKeys ? " cursor-keys" : "") + (m.keypad ? " keypad" : "") + " mouse " + std::to_string(m.mouse) +
         "/" + std::to_string(m.mouseEncoding);
}

TEST_F(PtyRelayTest, TheSaverOverAChildIsDrawnInTheProgramsModesAndAKeyBringsBackTheChilds) {
  SetTimerVector(CoveringTimerHook);
  SetKeyboardVector(CountingKeyboardHook);
  Script("./modes.exe",
         "printf '\\033[15;25r\\033[?6h\\033[?1h\\033=\\033[?1002h\\033[?1006hready'\n"
         "read key\necho \"got $key\"\n");
  User user;
  user.Raw();
  std::string covered;
  std::thread typist([&] {
    if (!user.Sees("ready")) return;
    gCoverAsked = true;
    if (!user.Sees("COVERING THE CHILD")) return;
    covered = user.Seen();
    // A move of the mouse, reported as the program asked, then a key.
    user.Type("\x1b[<35;5;5Mk\r");
  });
  const ChildResult result = Relay(user, "./modes.exe", "\x1b[?1000h\x1b[?1006h");
  typist.join();
  EXPECT_EQ(result.errorCode, 0);
  ASSERT_FALSE(covered.empty()) << "the hook's screen never showed: " << user.Seen();
  ChildScreen terminal(80, 25);
  terminal.Feed(covered);
  terminal.NoteModes();
  EXPECT_EQ(terminal.TextAt(30, 12) + terminal.TextAt(31, 12), "CO") << "the program's screen is not where it belongs";
  // The keys stay the child's: the key that ends the saver is the child's.
  EXPECT_EQ(DescribeModes(terminal.modes()), "region 1-0 cursor-keys keypad mouse 1000/1006")
      << "under the program's screen";
  // The key brings back the child's modes, and the mouse report never
  // reaches the child.
  ASSERT_TRUE(user.Sees("got k\r\n")) << user.Seen();
  const std::string seen = user.Seen();
  ChildScreen back(80, 25);
  back.Feed(seen.substr(0, seen.find("got k")));
  back.NoteModes();
  EXPECT_EQ(DescribeModes(back.modes()), "region 15-0 origin cursor-keys keypad mouse 1002/1006");
}

// A child asks the terminal and ends before the answer comes: the answer,
// and anything else before the answer to the program's own question, never
// reaches the program; a key typed after it does.
TEST_F(PtyRelayTest, AnswersThatComeAfterTheChildAreDropped) {
  struct Row {
    const char* name;
    std::string answers;  // what the terminal sends once the child has gone
    std::string left;     // what the program reads afterwards
    bool answersAtAll;
  };
  const Row rows[] = {
      {"a cursor position report, then the device attributes", "\x1b[1;1R\x1b[?62;22ck", "k", true},
      {"a version answer", "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2ck", "k", true},
      {"a terminal that does not answer: the wait ends by the host's clock", "", "", false},
  };
  Script("./asks.exe", "printf '\\033[6n\\033[>q'\n");
  for (const Row& row : rows) {
    ResetMachine(&host_);
    User user;
    user.Raw();
    std::thread typist([&] {
      if (!row.answersAtAll) {
        user.Sees("\x1b[c");
        host_.Race();
        return;
      }
      if (user.Sees("\x1b[6n")) host_.Stop();  // no wait runs out before the answers
      EXPECT_TRUE(user.Sees("\x1b[c")) << row.name << ": the program asks nothing of its own";
      user.Type(row.answers);
    });
    const ChildResult result = Relay(user, "./asks.exe");
    typist.join();
    EXPECT_EQ(result.errorCode, 0) << row.name;
    EXPECT_EQ(user.LeftToRead(row.left), row.left) << row.name;
  }
}

TEST_F(PtyRelayTest, AChildWritesOnSingleWidthRowsAlsoOverAFortyColumnScreen) {
  // On a terminal with double-width rows a child's lines would be cut at
  // half the width: the program's 40-column screen under it is drawn
  // letter-spaced, and on double-width rows again once the child is done.
  SetTextMode(1);
  GotoCell(1, 1);
  WriteText("FORTY");
  renderer_.SetDoubleWidthLines(true);
  Script("./wide.exe", "printf '%s\\n' 0123456789012345678901234567890123456789012345678901234567890123456789END\n");
  User user;
  const ChildResult result = Relay(user, "./wide.exe");
  EXPECT_EQ(result.errorCode, 0);
  ASSERT_TRUE(user.Sees("789END"));
  const std::string seen = user.Seen();
  EXPECT_NE(seen.find("F O R T Y"), std::string::npos) << "the program's screen is not drawn letter-spaced";
  EXPECT_EQ(seen.find("\x1b#6"), std::string::npos) << "a row was made double-width under the child";
  EXPECT_TRUE(renderer_.DoubleWidthLines()) << "the terminal's double-width rows are forgotten after the child";
}

TEST_F(PtyRelayTest, AProgramThatCannotStartLeavesTheTerminalAlone) {
  User user;
  const ChildResult result = Relay(user, "./missing.exe");
  EXPECT_EQ(result.errorCode, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(user.Seen(), "");
}

}  // namespace
