// The terminal host on a pseudo-terminal: what it does to the terminal's
// settings and screen, what it reads, and how it puts everything back, also
// when the process is stopped or dies of a signal.
#include "platform/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "platform/machine/signals.h"
#include "support/library_refused.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro tested above, while Clang answers through __has_feature. The query sits in
// an #if of its own because a preprocessor without __has_feature could not parse it. The
// fatal-signal test uses the constant to choose which end of the child it accepts.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Both ends of one pseudo-terminal. The host under test is given the slave, and the test plays the
// terminal through the master: it reads what was drawn and writes what is typed. Both ends stay
// open in the test process, so settings and unread output outlive a child that used the slave.
class Pty {
 public:
  Pty(int columns = 80, int rows = 25) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process, so closing or resizing it sends that process no signals.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
    Resize(columns, rows);
    // Taken before a host touches the terminal: this is the state that each restore is compared
    // with.
    tcgetattr(slave, &original);
  }
  ~Pty() {
    // Tests that play a hang-up close the master themselves and set it to -1. Closing it again
    // could hit an unrelated descriptor that has since been given the same number.
    if (master >= 0) close(master);
    close(slave);
  }
  // Changes the size only. The kernel sends SIGWINCH to the foreground group of a terminal, and
  // this one has none in the test process, so a test must raise the signal itself.
  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &size);
  }
  // What the program has written, read until `until` shows up or the
  // terminal stays quiet for two seconds.
  std::string ReadUntil(const std::string& until) {
    // The search covers all of `output`, including what earlier calls read. A text that was
    // already received is therefore found at once, and a test that waits for a second occurrence
    // must clear `output` first. A timeout is not reported: the caller has to look for the text in
    // the result.
    for (;;) {
      if (!until.empty() && output.find(until) != std::string::npos) return output;
      pollfd in{master, POLLIN, 0};
      // The two seconds start afresh with each chunk, so they limit the silence and not the whole
      // call.
      if (poll(&in, 1, 2000) <= 0) return output;
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return output;
      output.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Writes a mark on the terminal behind the program's output and reads up
  // to it: what comes before it is all the program wrote.
  std::string ReadAll() {
    const std::string mark = "<mark>";
    // Written to the slave, the mark queues up behind the bytes already written there. This lets a
    // test prove that nothing was written without waiting out the two seconds.
    EXPECT_EQ(write(slave, mark.data(), mark.size()), ssize_t(mark.size()));
    ReadUntil(mark);
    const std::size_t at = output.find(mark);
    std::string written = output.substr(0, at);
    // With "ab<mark>cd" received, `at` is 2: "ab" is returned, 8 characters are erased and "cd"
    // stays for the next read. If the mark never came, `at` is npos, so everything is returned and
    // everything erased.
    output.erase(0, at == std::string::npos ? at : at + mark.size());
    return written;
  }
  // Bytes written to the master pass through the terminal's input settings, as typed keys do. A
  // failed ASSERT here leaves only this helper; the test itself goes on.
  void Type(const std::string& bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  termios Settings() const {
    termios mode{};
    tcgetattr(slave, &mode);
    return mode;
  }

  // -1 stands for an end that is not open; the destructor checks the master for it.
  int master = -1, slave = -1;
  termios original{};
  // Received but not yet discarded. ReadUntil only appends to it; ReadAll cuts off the part it
  // returns.
  std::string output;
};

std::unique_ptr<TerminalHost> OpenHost(Pty& pty) {
  std::string error;
  // The restore bytes go to the slave, so the host must be destroyed before the Pty closes it.
  // Tests declare the Pty first, and destruction in reverse order does the rest.
  std::unique_ptr<TerminalHost> host = TerminalHost::OpenOn(pty.slave, pty.slave, error);
  EXPECT_TRUE(host) << error;
  return host;
}

// Waits (in the host's own poll) until input has come, at most two seconds.
std::vector<InputEvent> NextInput(TerminalHost& host) {
  std::vector<InputEvent> events;
  const TimePoint end = host.Now() + std::chrono::seconds(2);
  // A wake-up need not yield an event: an Esc byte, for one, may still be the start of a longer
  // sequence. The loop then waits again towards the same end, and the result is empty if nothing
  // came by then.
  while (events.empty() && host.Now() < end) {
    host.WaitUntil(end);
    host.ReadInput(events);
  }
  return events;
}

// Each cell is a character byte followed by a colour byte. The one repeated letter lets a test
// count drawn cells: a full 80 x 25 picture holds 2000 of them.
ScreenModel Screen(int mode) {
  ScreenModel screen;
  screen.mode = TextModeFor(mode);
  for (int i = 0; i < kColourMemoryCells; ++i) {
    screen.cells[2 * i] = 'x';
    screen.cells[2 * i + 1] = 0x1F;
  }
  return screen;
}

// A frame in which every cell changes both colours: far more bytes than a
// pseudo-terminal holds unread.
ScreenModel Checkerboard() {
  ScreenModel screen;
  screen.mode = TextModeFor(3);
  for (int i = 0; i < kColourMemoryCells; ++i) {
    // Neighbours differ in both halves of the colour byte, 1 and E against 4 and A, so no cell can
    // share the colour sequence of the one before it. The letters x and y can still be counted in
    // the output.
    screen.cells[2 * i] = i % 2 ? 'y' : 'x';
    screen.cells[2 * i + 1] = i % 2 ? 0x1E : 0x4A;
  }
  return screen;
}

// The state letter of a process ('S' while it sleeps in a system call).
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The file reads like "123 (name) S 1 ...", and the name may itself hold spaces or parentheses.
  // Only the last ')' is sure to end it, and the letter stands two characters further on. A
  // process that is gone gives an empty text and so '?'.
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// In a child: the host on the pseudo-terminal, waiting for input for at
// most ten seconds (a signal is meant to end it first), then exit code 3.
constexpr const char* kHostReady = "<host ready>";

// Every way out is _exit, so the host's destructor never runs: a restore that the parent sees must
// come from the signal handling. The codes tell the failures apart: 2 for no host, 4 for a mark
// that could not be written, 3 for a signal that did not end the process.
[[noreturn]] void RunHostInChild(Pty& pty) {
  // The core files of the signals that dump one are of no use here.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  std::string error;
  std::unique_ptr<TerminalHost> host = TerminalHost::OpenOn(pty.slave, pty.slave, error);
  if (!host) _exit(2);
  // The last steps of the set-up write nothing: this mark tells the test
  // that all of them are taken, and so must all be put back.
  if (write(pty.slave, kHostReady, std::strlen(kHostReady)) < 0) _exit(4);
  const TimePoint end = host->Now() + std::chrono::seconds(10);
  std::vector<InputEvent> events;
  while (host->Now() < end) {
    host->WaitUntil(end);
    host->ReadInput(events);
  }
  _exit(3);
}

// Each call pairs one pipe end with a real terminal, so the message has to name the side that is
// wrong. The count of undo steps must still be 0, as a refusal may leave nothing to put back.
TEST(TerminalHostTest, RefusesWhatIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Pty pty;
  std::string error;
  EXPECT_FALSE(TerminalHost::OpenOn(fds[0], pty.slave, error));
  EXPECT_NE(error.find("standard input is not a terminal"), std::string::npos) << error;
  EXPECT_FALSE(TerminalHost::OpenOn(pty.slave, fds[1], error));
  EXPECT_NE(error.find("standard output is not a terminal"), std::string::npos) << error;
  EXPECT_EQ(UndoStepCount(), 0);
  close(fds[0]);
  close(fds[1]);
}

// Without libvterm, which keeps a child's screen, the child is not started:
// its result is the code of a library that cannot be had, and the terminal
// stays the program's.
TEST(TerminalHostTest, WithoutTheChildsScreenLibraryAProgramIsNotStartedAndSaysWhy) {
  ExpectWithoutLibraries(
      [] {
        Pty pty;
        // The process id keeps runs that go on at the same time from seeing each other's file.
        const std::string mark = ::testing::TempDir() + "ansiscope-child-ran-" + std::to_string(getpid());
        std::unique_ptr<TerminalHost> host = OpenHost(pty);
        const ScreenModel screen = Screen(3);
        const ChildResult result =
            host->RunChild({"/bin/sh", {"sh", "-c", "echo > " + mark}}, Frame{screen, false, 0, 0});
        // Line mode still off means that the host holds the terminal as it did before the failed
        // start.
        const bool raw = (pty.Settings().c_lflag & ICANON) == 0;
        // The shell command would have created the mark file, so "ran 0" shows that it was never
        // executed. The pattern below expects all three values in this one line.
        std::fprintf(stderr, "code %d, ran %d, raw %d\n", result.errorCode, access(mark.c_str(), F_OK) == 0, raw);
      },
      ("^code " + std::to_string(ELIBACC) + ", ran 0, raw 1\n$").c_str());
}

TEST(TerminalHostTest, TakesOverTheTerminalAndPutsItBackInReverseOrder) {
  Pty pty;
  {
    std::unique_ptr<TerminalHost> host = OpenHost(pty);
    const termios raw = pty.Settings();
    EXPECT_FALSE(raw.c_lflag & ECHO);
    EXPECT_FALSE(raw.c_lflag & ICANON);
    EXPECT_FALSE(raw.c_lflag & ISIG) << "Ctrl-C must arrive as a byte";
    EXPECT_FALSE(raw.c_iflag & IXON) << "Ctrl-S and Ctrl-Q must arrive as bytes";
    EXPECT_FALSE(raw.c_iflag & ICRNL) << "Enter must arrive as CR";
    EXPECT_FALSE(raw.c_oflag & OPOST) << "a line feed must not move to the left edge";
    const std::string setUp = pty.ReadUntil("\x1b[?7l");
    EXPECT_LT(setUp.find("\x1b[?1049h"), setUp.find("\x1b[?7l"));
    std::string error;
    EXPECT_FALSE(TerminalHost::OpenOn(pty.slave, pty.slave, error)) << "one host at a time";
    // Drops the set-up bytes, because the next check compares the whole output and not just a part
    // of it.
    pty.output.clear();
    host->SetMouseReporting(true);
    EXPECT_EQ(pty.ReadUntil("\x1b[?1006h"), "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h");
  }
  // Leaving the alternate screen is the last step of the restore, so reading up to it collects the
  // steps before it as well.
  const std::string restore = pty.ReadUntil("\x1b[?1049l");
  const std::size_t mouseOff = restore.find("\x1b[?1000l");
  EXPECT_NE(restore.find("\x1b[?1003l"), std::string::npos) << "every move was reported";
  const std::size_t cursorOn = restore.find("\x1b[?25h");
  const std::size_t wrapOn = restore.find("\x1b[?7h");
  const std::size_t leave = restore.find("\x1b[?1049l");
  // npos is the largest value of its type. Once `leave` is known to be found, the chain of
  // comparisons below can only hold if the other three sequences were found too.
  ASSERT_NE(leave, std::string::npos) << restore;
  // Mouse reporting was switched on last and goes off first; the alternate screen was entered
  // first and is left last.
  EXPECT_LT(mouseOff, cursorOn);
  EXPECT_LT(cursorOn, wrapOn);
  EXPECT_LT(wrapOn, leave);
  const termios back = pty.Settings();
  EXPECT_EQ(back.c_lflag, pty.original.c_lflag);
  EXPECT_EQ(back.c_iflag, pty.original.c_iflag);
  EXPECT_EQ(back.c_oflag, pty.original.c_oflag);
  EXPECT_EQ(UndoStepCount(), 0);
  // Empties the buffer so that the last check sees only what the extra RestoreTerminal call
  // writes.
  pty.ReadAll();
  RestoreTerminal();  // nothing left to do, and harmless
  EXPECT_EQ(pty.ReadAll(), "");
}

TEST(TerminalHostTest, ReadsKeysAndTellsALoneEscByItsTimeout) {
  Pty pty;
  std::unique_ptr<TerminalHost> host = OpenHost(pty);
  // An up arrow, a letter and Ctrl-C in one write, so they are expected in one batch. The arrow
  // has scan code 72, and the Ctrl-C byte becomes a Break because the terminal no longer turns it
  // into a signal.
  pty.Type("\x1b[Aq\x03");
  std::vector<InputEvent> events = NextInput(*host);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].scan, 72);
  EXPECT_EQ(events[1].ascii, 'q');
  EXPECT_EQ(events[2].kind, InputKind::Break);

  // Arrow keys begin with this same byte, so the host can take it for the Esc key only after
  // kEscapeTimeout has passed with nothing behind it.
  pty.Type("\x1b");
  const TimePoint typed = host->Now();
  events = NextInput(*host);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].ascii, 27);
  // `typed` is taken just after the write, so the host may have started counting slightly earlier;
  // the 5 ms make up for that.
  EXPECT_GE(host->Now() - typed, kEscapeTimeout - Milliseconds(5));
}

TEST(TerminalHostTest, SignalsBecomeInputEvents) {
  struct Case {
    int signal;
    InputKind kind;
    int code;
  };
  // The Quit codes follow the shell's 128 plus signal number: SIGTERM is 15 and gives 143, SIGHUP
  // is 1 and gives 129. SIGINT counts as a Ctrl-C and carries no code.
  const Case cases[] = {{SIGINT, InputKind::Break, 0}, {SIGTERM, InputKind::Quit, 143}, {SIGHUP, InputKind::Quit, 129}};
  Pty pty;
  std::unique_ptr<TerminalHost> host = OpenHost(pty);
  for (const Case& c : cases) {
    // The handler has already run when raise returns, so the signal comes before the wait and
    // cannot interrupt it. The host has to remember it, or the wait would last the full ten
    // seconds.
    raise(c.signal);
    const TimePoint before = host->Now();
    host->WaitUntil(before + std::chrono::seconds(10));
    EXPECT_LT(host->Now() - before, std::chrono::seconds(5)) << "the signal wakes the wait";
    std::vector<InputEvent> events;
    host->ReadInput(events);
    ASSERT_EQ(events.size(), 1u) << c.signal;
    EXPECT_EQ(events[0].kind, c.kind) << c.signal;
    EXPECT_EQ(events[0].code, c.code) << c.signal;
    events.clear();
    host->ReadInput(events);
    EXPECT_TRUE(events.empty()) << "taken once";
  }
}

TEST(TerminalHostTest, RedrawsOnResizeAndShowsTheNoticeWhenTooSmall) {
  Pty pty;
  std::unique_ptr<TerminalHost> host = OpenHost(pty);
  const ScreenModel screen = Screen(3);
  host->Present(Frame{screen, false, 1, 1});
  pty.ReadAll();
  // The same frame again must cost no bytes: Present sends what differs from the picture already
  // shown.
  host->Present(Frame{screen, false, 1, 1});
  EXPECT_EQ(pty.ReadAll(), "") << "nothing changed";

  pty.Resize(80, 20);
  // Stands in for the kernel, which does not tell this process about the new size.
  raise(SIGWINCH);
  host->Present(Frame{screen, false, 1, 1});
  EXPECT_NE(pty.ReadUntil("80 x 20").find("ansiscope needs a terminal of at least 80 x 25; this one is 80 x 20"),
            std::string::npos);

  // The notice itself contains the letter x, as in "80 x 25". What is left of it must be gone
  // before the x's of the redraw are counted.
  pty.ReadAll();
  pty.Resize(100, 30);
  raise(SIGWINCH);
  host->Present(Frame{screen, false, 1, 1});
  const std::string redraw = pty.ReadUntil("\x1b[?25h");
  EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos);
  // All 2000 cells are sent again after the clear, unchanged ones too, and the larger terminal
  // adds none beyond the 80 x 25 picture.
  EXPECT_EQ(static_cast<int>(std::count(redraw.begin(), redraw.end(), 'x')), 80 * 25);
  EXPECT_EQ(host->renderer().TerminalColumns(), 100);
}

TEST(TerminalHostTest, MouseReportsArriveInScreenCells) {
  Pty pty(100, 30);
  std::unique_ptr<TerminalHost> host = OpenHost(pty);
  // 40 columns, two terminal columns a cell: 80 x 25 terminal cells in the
  // middle of the terminal, from column 11 and row 3.
  const ScreenModel screen = Screen(1);
  host->Present(Frame{screen, false, 1, 1});
  host->SetMouseReporting(true);
  struct Case {
    std::string report;
    int column, row;
    bool left;
  };
  // Traced for 31;7: (31 - 11) / 2 + 1 is column 11, and 7 - 3 + 1 is row 5. Terminal column 32 is
  // the right half of the same cell and gives 11 again. 90;27 is the last terminal cell of the
  // picture and gives 40, 25. A final M is a press, a final m a release.
  const Case cases[] = {
      {"\x1b[<0;31;7M", 11, 5, true},
      {"\x1b[<0;32;7m", 11, 5, false},
      {"\x1b[<0;11;3M", 1, 1, true},
      {"\x1b[<0;90;27m", 40, 25, false},
      {"\x1b[<0;95;29M", 40, 25, true},  // in the margins: the picture's nearest edge
      {"\x1b[<0;1;1m", 1, 1, false},
      {"\x1b[<0;5;10M", 1, 8, true},
  };
  for (const Case& c : cases) {
    pty.Type(c.report);
    std::vector<InputEvent> events = NextInput(*host);
    // substr(1) leaves out the Esc byte, which would upset the terminal showing the failure
    // message.
    ASSERT_EQ(events.size(), 1u) << c.report.substr(1);
    EXPECT_EQ(events[0].kind, InputKind::Mouse);
    EXPECT_EQ(events[0].column, c.column) << c.report.substr(1);
    EXPECT_EQ(events[0].row, c.row) << c.report.substr(1);
    EXPECT_EQ(events[0].left, c.left) << c.report.substr(1);
  }
}

TEST(TerminalHostTest, BellsAreRateLimited) {
  Pty pty;
  std::unique_ptr<TerminalHost> host = OpenHost(pty);
  // Takes the set-up bytes away; the comparison below is with the whole output.
  pty.ReadAll();
  for (int i = 0; i < 20; ++i) host->Bell();
  EXPECT_EQ(pty.ReadAll(), "\a");
}

TEST(TerminalHostTest, MouseReportingDependsOnTheTerminalKind) {
  struct Case {
    const char* term;  // nullptr: not set
    bool reports;
  };
  const Case cases[] = {{nullptr, false},        {"", false},      {"dumb", false},   {"linux", false},
                        {"linux-16color", false}, {"vt100", false}, {"vt220", false},  {"xterm", true},
                        {"xterm-256color", true}, {"screen", true}, {"tmux-256color", true}, {"rxvt-unicode", true}};
  Pty pty;
  // One host serves all the cases, so CanReportMouse has to look at TERM at each call and not keep
  // what it saw when it was opened.
  std::unique_ptr<TerminalHost> host = OpenHost(pty);
  const char* saved = std::getenv("TERM");
  // Copied, because setenv and unsetenv may invalidate the pointer that getenv returned.
  const std::string savedTerm = saved ? saved : "";
  for (const Case& c : cases) {
    if (c.term) {
      setenv("TERM", c.term, 1);
    } else {
      unsetenv("TERM");
    }
    EXPECT_EQ(host->CanReportMouse(), c.reports) << (c.term ? c.term : "(unset)");
  }
  if (saved) {
    setenv("TERM", savedTerm.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

TEST(TerminalHostTest, DoubleWidthLinesAreChosenFromTheEnvironment) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    bool doubleWidth;
  };
  // Programs started from xterm inherit XTERM_VERSION, so it proves nothing by itself: TERM must
  // fit as well, and no variable of a multiplexer or another terminal may be set.
  // ANSISCOPE_DOUBLE_WIDTH overrides all this, but only with "0" or "1".
  const Case cases[] = {
      {"xterm", {{"XTERM_VERSION", "XTerm(379)"}, {"TERM", "xterm"}}, true},
      {"xterm with 256 colours", {{"XTERM_VERSION", "XTerm(379)"}, {"TERM", "xterm-256color"}}, true},
      {"tmux inside xterm", {{"XTERM_VERSION", "XTerm(379)"}, {"TERM", "tmux-256color"}, {"TMUX", "/tmp/t,1,0"}}, false},
      {"tmux that kept TERM", {{"XTERM_VERSION", "XTerm(379)"}, {"TERM", "xterm"}, {"TMUX", "/tmp/t,1,0"}}, false},
      {"GNU screen inside xterm", {{"XTERM_VERSION", "XTerm(379)"}, {"TERM", "xterm"}, {"STY", "12.pts-1"}}, false},
      {"VTE started from xterm", {{"XTERM_VERSION", "XTerm(379)"}, {"TERM", "xterm-256color"}, {"VTE_VERSION", "7600"}},
       false},
      {"konsole started from xterm", {{"XTERM_VERSION", "XTerm(379)"}, {"TERM", "xterm-256color"}, {"KONSOLE_VERSION", "230805"}},
       false},
      {"the Linux console", {{"TERM", "linux"}}, false},
      {"a terminal that does not say", {{"TERM", "xterm-256color"}}, false},
      {"an empty XTERM_VERSION", {{"XTERM_VERSION", ""}, {"TERM", "xterm"}}, false},
      {"xterm's variable under another TERM", {{"XTERM_VERSION", "XTerm(379)"}, {"TERM", "linux"}}, false},
      {"forced on", {{"ANSISCOPE_DOUBLE_WIDTH", "1"}, {"TERM", "screen"}, {"STY", "12.pts-1"}}, true},
      {"forced off in xterm", {{"ANSISCOPE_DOUBLE_WIDTH", "0"}, {"XTERM_VERSION", "XTerm(379)"}, {"TERM", "xterm"}}, false},
      {"another value leaves the choice to the terminal",
       {{"ANSISCOPE_DOUBLE_WIDTH", "yes"}, {"XTERM_VERSION", "XTerm(379)"}, {"TERM", "xterm"}}, true},
      {"another value on a terminal without them", {{"ANSISCOPE_DOUBLE_WIDTH", "2"}, {"TERM", "linux"}}, false},
  };
  for (const Case& c : cases) {
    // Takes the place of getenv, so the cases need not change the environment of the test process.
    // An unset variable gives null and an empty one gives "", which the function can thus tell
    // apart.
    const auto variable = [&c](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(TerminalHasDoubleWidthLines(variable), c.doubleWidth) << c.name;
  }
}

TEST(TerminalHostTest, AHangUpEndsTheProgram) {
  Pty pty;
  std::unique_ptr<TerminalHost> host = OpenHost(pty);
  // No SIGHUP reaches this process, as the terminal is not its controlling one. The host must
  // notice the loss on the descriptor itself, and reports it with the same code 129.
  close(pty.master);
  pty.master = -1;
  std::vector<InputEvent> events = NextInput(*host);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].kind, InputKind::Quit);
  EXPECT_EQ(events[0].code, 129);
  host->Present(Frame{Screen(3), false, 1, 1});  // the terminal is gone: no hang, no crash
}

TEST(TerminalHostTest, AFatalSignalPutsTheTerminalBackAndStillKills) {
  const int fatal[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
  for (int signal : fatal) {
    Pty pty;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string error;
      // Opened directly and answered with an exit code: a failed expectation in the child would
      // not count in the parent's test run.
      std::unique_ptr<TerminalHost> host = TerminalHost::OpenOn(pty.slave, pty.slave, error);
      if (!host) _exit(2);
      // A sanitizer reports the fault that is meant here; keep that out of the log.
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, STDERR_FILENO);
      raise(signal);
      // Reached only if the process survived the signal, which the checks below count as a
      // failure.
      _exit(3);
    }
    // Reads before waiting for the child, so that a full terminal buffer cannot hold up its last
    // writes.
    const std::string output = pty.ReadUntil("\x1b[?1049l");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (kSanitized && signal != SIGABRT) {
      // The sanitizer's own handler, put back before the signal is raised
      // again, reports the fault and exits.
      EXPECT_FALSE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3)) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal << " status " << status;
    }
    EXPECT_NE(output.find("\x1b[?1049h"), std::string::npos) << signal;
    EXPECT_NE(output.find("\x1b[?1049l"), std::string::npos) << signal;
    // The settings belong to the terminal and not to the process, so the parent can check them
    // through its own descriptor after the child's death.
    EXPECT_EQ(pty.Settings().c_lflag, pty.original.c_lflag) << signal;
  }
}

TEST(TerminalHostTest, EverySignalThatWouldEndTheProgramPutsTheTerminalBackFirst) {
  struct Case {
    const char* name;
    int signal;
  };
  // Signals whose default action ends the process, some of them with a core dump. Three values
  // stand for the real-time range, both its ends and one inside.
  const Case cases[] = {
      {"QUIT", SIGQUIT},     {"TRAP", SIGTRAP},     {"SYS", SIGSYS},       {"USR1", SIGUSR1},
      {"USR2", SIGUSR2},     {"ALRM", SIGALRM},     {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF},
      {"XCPU", SIGXCPU},     {"XFSZ", SIGXFSZ},     {"IO", SIGIO},         {"PWR", SIGPWR},
      {"STKFLT", SIGSTKFLT}, {"RTMIN", SIGRTMIN},   {"RTMIN+1", SIGRTMIN + 1}, {"RTMAX", SIGRTMAX},
  };
  for (const Case& c : cases) {
    Pty pty;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) RunHostInChild(pty);
    // Sent from outside once the terminal is set up, as a user's kill is.
    const std::string setUp = pty.ReadUntil(kHostReady);
    EXPECT_NE(setUp.find("\x1b[?1049h"), std::string::npos) << c.name;
    kill(child, c.signal);
    const std::string output = pty.ReadUntil("\x1b[?1049l");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must die of this very signal, not exit with a code, so that its parent learns the
    // true cause.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.name << " status " << status;
    EXPECT_NE(output.find("\x1b[?1049l"), std::string::npos) << c.name << ": the alternate screen is left";
    EXPECT_NE(output.find("\x1b[?25h"), std::string::npos) << c.name << ": the cursor is shown";
    EXPECT_EQ(pty.Settings().c_lflag, pty.original.c_lflag) << c.name << ": the terminal is not raw";
  }
}

TEST(TerminalHostTest, ABrokenPipeAndASignalIgnoredAtTheStartLeaveTheProgramRunning) {
  Pty pty;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Set before the host opens. The host must neither react to a signal that was ignored by then
    // nor leave a handler of its own behind.
    signal(SIGUSR1, SIG_IGN);
    std::string error;
    std::unique_ptr<TerminalHost> host = TerminalHost::OpenOn(pty.slave, pty.slave, error);
    if (!host) _exit(2);
    raise(SIGUSR1);
    raise(SIGPIPE);  // a write to a closed pipe or socket fails instead
    host.reset();
    struct sigaction after {};
    // With a null new action the call only reads the current one. Exit code 4 means that the host
    // did not leave the signal ignored.
    sigaction(SIGUSR1, nullptr, &after);
    _exit(after.sa_handler == SIG_IGN ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TerminalHostTest, ATerminalThatTakesNoMoreOutputEndsTheProgram) {
  // Two terminals, so that the input side stays healthy: the Quit can come only from the failed
  // write of the frame.
  Pty input, output;
  std::string error;
  std::unique_ptr<TerminalHost> host = TerminalHost::OpenOn(input.slave, output.slave, error);
  ASSERT_TRUE(host) << error;
  close(output.master);  // the terminal window closes; the keys still come from elsewhere
  output.master = -1;
  host->Present(Frame{Screen(3), false, 1, 1});
  std::vector<InputEvent> events = NextInput(*host);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, InputKind::Quit);
  EXPECT_EQ(events[0].code, 129);
  events.clear();
  host->ReadInput(events);
  EXPECT_TRUE(events.empty()) << "told once";
}

TEST(TerminalHostTest, AStopDuringAFrameWaitsForTheFrameToEnd) {
  Pty pty;
  // Over this pipe the child reports that the host is open, just before it presents the frame.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const ScreenModel screen = Checkerboard();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    std::string error;
    std::unique_ptr<TerminalHost> host = TerminalHost::OpenOn(pty.slave, pty.slave, error);
    if (!host) _exit(2);
    if (write(ready[1], "r", 1) != 1) _exit(4);
    host->Present(Frame{screen, false, 1, 1});  // stalls: nobody reads yet
    const char done[] = "<done>";
    if (write(pty.slave, done, sizeof done - 1) < 0) _exit(5);
    _exit(0);
  }
  // With the parent's write end closed, a child that dies early makes the read below return 0
  // instead of blocking for ever.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  // The frame fills the terminal's buffer: the child sleeps in its write.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ProcessState(child) != 'S' && std::chrono::steady_clock::now() < end) usleep(1000);
  ASSERT_EQ(ProcessState(child), 'S') << "the frame write never stalled";
  kill(child, SIGTSTP);
  // Reading makes room in the terminal's buffer, so the stalled frame can finish. Only then may
  // the restore follow, and after it the stop.
  const std::string output = pty.ReadUntil("\x1b[?1049l");
  int status = 0;
  // WUNTRACED makes waitpid report a stopped child as well; without it the call would wait for an
  // exit that cannot come before SIGCONT.
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  // The sequence that turns line wrap off ends the set-up and is 5 bytes long, so the frame begins
  // right behind it.
  const std::size_t frame = output.find("\x1b[?7l") + 5;
  const std::size_t restore = output.find("\x1b[?1049l", frame);
  ASSERT_NE(restore, std::string::npos);
  const std::string before = output.substr(frame, restore - frame);
  // All 2000 letters must lie before the restore. A handler that wrote in the middle of the frame
  // would leave some of them behind it.
  EXPECT_EQ(std::count(before.begin(), before.end(), 'x') + std::count(before.begin(), before.end(), 'y'), 80 * 25)
      << "the restore bytes came inside the frame";
  kill(child, SIGCONT);
  pty.ReadUntil("<done>");
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  tcsetattr(pty.slave, TCSANOW, &pty.original);
}

TEST(TerminalHostTest, ASuspendLeavesTheTerminalAndAContinueTakesItBack) {
  Pty pty;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    std::unique_ptr<TerminalHost> host = TerminalHost::OpenOn(pty.slave, pty.slave, error);
    if (!host) _exit(2);
    // The child stops inside this call and goes on behind it after the parent's SIGCONT, by which
    // time the terminal must be taken over again.
    raise(SIGTSTP);
    const char resumed[] = "resumed";
    if (write(pty.slave, resumed, sizeof resumed - 1) < 0) _exit(4);
    const bool raw = !(pty.Settings().c_lflag & ECHO);
    _exit(raw ? 0 : 5);  // leaves the terminal raw: the parent checks it
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  const std::string stopped = pty.ReadUntil("\x1b[?1049l");
  EXPECT_NE(stopped.find("\x1b[?1049l"), std::string::npos);
  EXPECT_EQ(pty.Settings().c_lflag, pty.original.c_lflag) << "the shell gets its terminal while stopped";
  // The set-up already sent the sequence that enters the alternate screen. Without the clear, the
  // check after SIGCONT would find that old one.
  pty.output.clear();
  kill(child, SIGCONT);
  const std::string resumed = pty.ReadUntil("resumed");
  EXPECT_NE(resumed.find("\x1b[?1049h"), std::string::npos) << "back on the alternate screen";
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  tcsetattr(pty.slave, TCSANOW, &pty.original);
}

}  // namespace

TEST(TerminalHostTest, KeysDoNothingWhileTheNoticeShowsButCtrlCStillBreaks) {
  Pty pty(80, 20);
  std::unique_ptr<TerminalHost> host = OpenHost(pty);
  host->Present(Frame{Screen(3), false, 1, 1});
  ASSERT_TRUE(host->renderer().ShowingNotice());
  // Esc and "y" would leave the program through an exit dialog nobody saw;
  // the Ctrl-C at the end still breaks.
  pty.Type("y\r\x1b[A\x1b\x03");
  std::vector<InputEvent> events;
  const TimePoint end = host->Now() + std::chrono::seconds(5);
  // Collects every batch up to the Break rather than just the first, so a key that was wrongly let
  // through shows up in the count.
  while ((events.empty() || events.back().kind != InputKind::Break) && host->Now() < end) {
    host->WaitUntil(end);
    host->ReadInput(events);
  }
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.size(), 1u) << "the first event: kind " << static_cast<int>(events[0].kind) << ", ascii "
                               << int(events[0].ascii) << ", scan " << int(events[0].scan);
  EXPECT_EQ(events[0].kind, InputKind::Break);
}

// Ctrl-Z typed into the program, in a child that is either a job of its
// own under a shell-like parent (a group of its own in the parent's
// session) or alone in a session of its own (an orphaned group, where the
// kernel discards a stop). The child reads keys until "a" comes; it exits
// with 0 when no key 26 came among them.
TEST(TerminalHostTest, CtrlZSuspendsWhereAShellCanContinueAndDoesNothingElsewhere) {
  struct Case {
    const char* name;
    bool orphaned;
  };
  for (const Case& c : {Case{"a job of its own", false}, Case{"an orphaned group", true}}) {
    SCOPED_TRACE(c.name);
    Pty pty;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // setsid puts the child into a session without its parent, which orphans its group. setpgid
      // gives it a new group in the parent's session, so the parent can act as the shell that
      // continues it.
      if ((c.orphaned ? setsid() : setpgid(0, 0)) < 0) _exit(7);
      if (ProcessGroupOrphaned() != c.orphaned) _exit(8);
      std::string error;
      std::unique_ptr<TerminalHost> host = TerminalHost::OpenOn(pty.slave, pty.slave, error);
      if (!host) _exit(2);
      if (write(pty.slave, kHostReady, std::strlen(kHostReady)) < 0) _exit(4);
      const TimePoint end = host->Now() + std::chrono::seconds(10);
      bool ctrlZ = false;
      while (host->Now() < end) {
        std::vector<InputEvent> events;
        host->WaitUntil(end);
        host->ReadInput(events);
        for (const InputEvent& event : events) {
          if (event.kind != InputKind::Key) continue;
          if (event.ascii == 26) ctrlZ = true;
          if (event.ascii == 'a') _exit(ctrlZ ? 6 : 0);
        }
      }
      _exit(3);
    }
    pty.ReadUntil(kHostReady);
    pty.output.clear();
    // Byte 26. With signal keys off, the terminal passes it on as input, so any stop that follows
    // is the host's doing.
    pty.Type("\x1a");
    int status = 0;
    if (!c.orphaned) {
      ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
      ASSERT_TRUE(WIFSTOPPED(status)) << "not stopped: " << status;
      EXPECT_NE(pty.ReadUntil("\x1b[?1049l").find("\x1b[?1049l"), std::string::npos) << "the terminal is put back";
      EXPECT_EQ(pty.Settings().c_lflag, pty.original.c_lflag) << "the shell gets its terminal while stopped";
      pty.output.clear();
      kill(child, SIGCONT);
      // The "a" is typed only after the terminal has been seen taken over again.
      EXPECT_NE(pty.ReadUntil("\x1b[?1049h").find("\x1b[?1049h"), std::string::npos) << "taken over again";
    }
    pty.Type("a");
    // WUNTRACED again, so that a child in the orphaned group which stops after all fails the check
    // instead of hanging the test.
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // The child ends without putting anything back: any restore came from the Ctrl-Z.
    if (c.orphaned) {
      EXPECT_EQ(pty.ReadAll().find("\x1b[?1049l"), std::string::npos) << "the terminal was let go";
    }
    tcsetattr(pty.slave, TCSANOW, &pty.original);
  }
}

// The program's own start (TerminalHost::Open, on standard input and
// output) refuses a terminal whose kind is unknown or dumb before it sends
// or changes anything; the tests' own hosts (OpenOn) draw whatever TERM is.
TEST(TerminalHostTest, AStartOnATerminalOfNoKindOrADumbOneIsRefusedUntouched) {
  struct Case {
    const char* term;  // null: unset
    bool refused;
  };
  for (const Case& c : {Case{nullptr, true}, Case{"", true}, Case{"dumb", true}, Case{"xterm-256color", false}}) {
    SCOPED_TRACE(c.term ? c.term : "(unset)");
    Pty pty;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // TerminalHost::Open takes no descriptors, so the pseudo-terminal has to become the child's
      // standard input and output.
      if (dup2(pty.slave, STDIN_FILENO) < 0 || dup2(pty.slave, STDOUT_FILENO) < 0) _exit(2);
      if (c.term) {
        setenv("TERM", c.term, 1);
      } else {
        unsetenv("TERM");
      }
      std::string error;
      std::unique_ptr<TerminalHost> host = TerminalHost::Open(error);
      if (host) _exit(11);
      // The child's answer as an exit code: 10 for a refusal whose message starts with "TERM is "
      // and has one line, 12 for another message. An opened host has already given 11 above.
      _exit(error.rfind("TERM is ", 0) == 0 && error.find('\n') == std::string::npos ? 10 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), c.refused ? 10 : 11);
    if (c.refused) {
      EXPECT_EQ(pty.ReadAll(), "") << "nothing is sent";
      EXPECT_EQ(pty.Settings().c_lflag, pty.original.c_lflag) << "the settings stay";
    }
    // Needed where the host did open: its child left by _exit and did not put the settings back.
    tcsetattr(pty.slave, TCSANOW, &pty.original);
  }
  // Null means that there is no reason to refuse this kind.
  EXPECT_EQ(TerminalKindRefusal("xterm"), nullptr);
}
