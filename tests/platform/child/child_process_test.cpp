// Children on a pseudo-terminal of their own, started for real: how each
// kind of file that cannot run is reported, what a child that runs is given
// (its terminal, its arguments, its environment), and that no child is
// left behind, stopped or deaf to the hang-up.
#include "platform/child/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/scratch_directory.h"
#include "platform/machine/signals.h"

namespace {

termios UsualMode() {
  // The settings a fresh pseudo-terminal comes with: cooked, echoing.
  termios mode{};
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(master);
  unlockpt(master);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  tcgetattr(slave, &mode);
  close(slave);
  close(master);
  return mode;
}

winsize Size(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  return size;
}

void WriteFile(const std::string& name, const std::string& text, mode_t mode) {
  std::ofstream(name, std::ios::binary) << text;
  ASSERT_EQ(chmod(name.c_str(), mode), 0);
}

// What the child writes, until `until` shows or ten quiet seconds pass
// (the wait is for the child, never a measure of its speed).
std::string ReadUntil(int master, const std::string& until) {
  std::string output;
  while (output.find(until) == std::string::npos) {
    pollfd in{master, POLLIN, 0};
    if (poll(&in, 1, 10000) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EAGAIN) continue;
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  return output;
}

bool EndsWithin(ChildProcess& child, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!child.Ended()) {
    if (std::chrono::steady_clock::now() > end) return false;
    poll(nullptr, 0, 5);
  }
  return true;
}


class ChildProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.Ready()); }
  ScratchDirectory scratch_;
};

TEST_F(ChildProcessTest, FilesThatCannotRunAreReportedByTheirCode) {
  WriteFile("no permission.exe", "#!/bin/sh\necho ran\n", 0644);
  ASSERT_EQ(mkdir("x.exe", 0755), 0);
  ASSERT_EQ(symlink("nowhere-at-all", "y.com"), 0);
  WriteFile("dos.com", std::string("MZ\x90\x00\x03\x00\x00\x00", 8), 0755);
  WriteFile("plain", "text", 0644);
  struct Row {
    const char* path;
    int code;
  } rows[] = {
      {"./missing.exe", 2},
      {"./y.com", 2},               // a broken link
      {"./plain/inside.exe", 3},    // a path through a file
      {"./no permission.exe", 5},
      {"./x.exe", 5},               // a directory
      {"./dos.com", 11},            // a DOS program cannot run here
      {"true", 2},                  // a bare name is never looked up on PATH
  };
  for (const Row& row : rows) {
    ChildProcess child;
    EXPECT_EQ(child.Start(ChildCommand{row.path, {row.path}}, UsualMode(), Size(80, 25)), row.code) << row.path;
    EXPECT_EQ(child.master(), -1) << row.path << ": nothing is left open";
    EXPECT_TRUE(child.collected()) << row.path << ": nothing is left running";
  }
}

TEST_F(ChildProcessTest, AProgramRunsByItsPathOnATerminalOfTheGivenSizeWithNoArguments) {
  const std::string name = "./r\xc3\xa9sum\xc3\xa9 with spaces.exe";
  WriteFile(name,
            "#!/bin/sh\n"
            "echo \"args=$# size=$(stty size) tty=$(test -t 0 && echo yes) term=$TERM\"\n"
            "read line\n"
            "echo \"read=$line\"\n",
            0755);
  setenv("TERM", "test-terminal", 1);
  ChildProcess child;
  ASSERT_EQ(child.Start(ChildCommand{name, {name}}, UsualMode(), Size(132, 43)), 0);
  const std::string first = ReadUntil(child.master(), "term=test-terminal");
  EXPECT_NE(first.find("args=0 size=43 132 tty=yes term=test-terminal"), std::string::npos) << first;
  ASSERT_EQ(write(child.master(), "typed\r", 6), 6);
  const std::string second = ReadUntil(child.master(), "read=typed");
  EXPECT_NE(second.find("read=typed"), std::string::npos) << second;
  EXPECT_TRUE(EndsWithin(child, std::chrono::seconds(10)));
  child.Collect();
  EXPECT_TRUE(WIFEXITED(child.status()));
}

// Fields 5, 6 and 7 of /proc/PID/stat: process group, session, terminal.
struct Ids {
  long group = 0, session = 0, terminal = 0;
};
Ids IdsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  Ids ids;
  const std::size_t after = text.rfind(')');
  char state = 0;
  long parent = 0;
  if (after != std::string::npos) {
    std::sscanf(text.c_str() + after + 1, " %c %ld %ld %ld %ld", &state, &parent, &ids.group, &ids.session,
                &ids.terminal);
  }
  return ids;
}

TEST_F(ChildProcessTest, TheChildLeadsASessionOfItsOwnWithTheTerminalAsItsControllingOne) {
  WriteFile("./session.exe", "#!/bin/sh\necho ready\nread line\n", 0755);
  ChildProcess child;
  ASSERT_EQ(child.Start(ChildCommand{"./session.exe", {"./session.exe"}}, UsualMode(), Size(80, 25)), 0);
  ASSERT_NE(ReadUntil(child.master(), "ready").find("ready"), std::string::npos);
  const Ids ids = IdsOf(child.pid());
  EXPECT_EQ(ids.session, child.pid()) << "the child leads its own session";
  EXPECT_EQ(ids.group, child.pid()) << "and its own process group";
  EXPECT_NE(ids.terminal, 0) << "with a controlling terminal";
  EXPECT_NE(ids.session, static_cast<long>(getsid(0)));
  ASSERT_EQ(write(child.master(), "\r", 1), 1);
  EXPECT_TRUE(EndsWithin(child, std::chrono::seconds(10)));
}

TEST_F(ChildProcessTest, NoDescriptorOfTheProgramIsHandedOn) {
  // One without close-on-exec, as a library might leave it, on a number
  // no shell uses for itself.
  const int null = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  ASSERT_EQ(dup2(null, 77), 77);
  close(null);
  WriteFile("./fds.exe", "#!/bin/sh\necho \" $(ls /proc/$$/fd | tr '\\n' ' ')end\"\n", 0755);
  ChildProcess child;
  const int code = child.Start(ChildCommand{"./fds.exe", {"./fds.exe"}}, UsualMode(), Size(80, 25));
  close(77);
  ASSERT_EQ(code, 0);
  const std::string output = ReadUntil(child.master(), "end");
  EXPECT_EQ(output.find(" 77 "), std::string::npos) << output;
  for (const char* fd : {" 0 ", " 1 ", " 2 "}) EXPECT_NE(output.find(fd), std::string::npos) << output;
  EXPECT_TRUE(EndsWithin(child, std::chrono::seconds(10)));
}

TEST_F(ChildProcessTest, AStoppedChildIsContinued) {
  WriteFile("./stops.exe", "#!/bin/sh\nkill -STOP $$\necho continued\n", 0755);
  ChildProcess child;
  ASSERT_EQ(child.Start(ChildCommand{"./stops.exe", {"./stops.exe"}}, UsualMode(), Size(80, 25)), 0);
  EXPECT_TRUE(EndsWithin(child, std::chrono::seconds(10))) << "the stopped child still waits";
  EXPECT_NE(ReadUntil(child.master(), "continued").find("continued"), std::string::npos);
}

// The process group of a process, from /proc; 0 when it is gone.
pid_t GroupOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t after = text.rfind(')');
  if (after == std::string::npos) return 0;
  char state = 0;
  long parent = 0, group = 0;
  if (std::sscanf(text.c_str() + after + 1, " %c %ld %ld", &state, &parent, &group) != 3 || state == 'Z') return 0;
  return static_cast<pid_t>(group);
}

bool GoneWithin(pid_t pid, std::chrono::seconds limit) {
  // A killed orphan is gone once init has collected it; that takes a moment.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (GroupOf(pid) != 0 && std::chrono::steady_clock::now() < end) poll(nullptr, 0, 10);
  return GroupOf(pid) == 0;
}

TEST_F(ChildProcessTest, AHangUpEndsTheChildsWholeSessionAlsoWhereItIsIgnored) {
  // A job in the child's own group, and one in a group of its own (as a
  // shell with job control makes them), both deaf to the hang-up.
  WriteFile("./deaf.exe",
            "#!/bin/sh\ntrap '' HUP\nsleep 60 &\necho \"same $!\"\nset -m\nsleep 60 &\necho \"other $!\"\n"
            "echo ready\nwait\n",
            0755);
  ChildProcess child;
  ASSERT_EQ(child.Start(ChildCommand{"./deaf.exe", {"./deaf.exe"}}, UsualMode(), Size(80, 25)), 0);
  const std::string output = ReadUntil(child.master(), "ready");
  ASSERT_NE(output.find("ready"), std::string::npos) << output;
  const pid_t same = std::stoi(output.substr(output.find("same ") + 5));
  const pid_t other = std::stoi(output.substr(output.find("other ") + 6));
  EXPECT_EQ(GroupOf(same), child.pid());
  ASSERT_NE(GroupOf(other), child.pid()) << "the second job is meant to have a group of its own";
  child.HangUp(std::chrono::milliseconds(100));
  EXPECT_TRUE(child.collected());
  EXPECT_TRUE(WIFSIGNALED(child.status()) && WTERMSIG(child.status()) == SIGKILL);
  EXPECT_TRUE(GoneWithin(same, std::chrono::seconds(10))) << "the job of the child's group outlived it";
  EXPECT_TRUE(GoneWithin(other, std::chrono::seconds(10))) << "the job of its own group outlived the session";
}

TEST_F(ChildProcessTest, AtItsEndWhatIsLeftOfTheSessionHearsTheHangUp) {
  WriteFile("./leaves.exe", "#!/bin/sh\nset -m\nsleep 60 &\necho \"job $!\"\n", 0755);
  ChildProcess child;
  ASSERT_EQ(child.Start(ChildCommand{"./leaves.exe", {"./leaves.exe"}}, UsualMode(), Size(80, 25)), 0);
  const std::string output = ReadUntil(child.master(), "\n");
  ASSERT_NE(output.find("job "), std::string::npos) << output;
  const pid_t job = std::stoi(output.substr(output.find("job ") + 4));
  ASSERT_TRUE(EndsWithin(child, std::chrono::seconds(10)));
  EXPECT_NE(GroupOf(job), 0) << "the job runs on after the child";
  child.Collect();
  EXPECT_TRUE(GoneWithin(job, std::chrono::seconds(10)));
}

TEST_F(ChildProcessTest, AChildThatHearsTheHangUpEndsByIt) {
  WriteFile("./hears.exe", "#!/bin/sh\necho ready\nexec sleep 60\n", 0755);
  ChildProcess child;
  ASSERT_EQ(child.Start(ChildCommand{"./hears.exe", {"./hears.exe"}}, UsualMode(), Size(80, 25)), 0);
  ASSERT_NE(ReadUntil(child.master(), "ready").find("ready"), std::string::npos);
  child.HangUp(std::chrono::seconds(10));
  EXPECT_TRUE(WIFSIGNALED(child.status()) && WTERMSIG(child.status()) == SIGHUP);
}

TEST_F(ChildProcessTest, TheChildStartsWithTheSignalActionsTheProgramFound) {
  // The signal layer ignores SIGPIPE for the program; an exec would hand
  // that on, and a child's pipelines would then never end by it.
  struct sigaction usual {}, old {};
  usual.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &usual, &old);
  std::string error;
  ASSERT_TRUE(InstallSignalHandlers(error)) << error;
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  ASSERT_EQ(now.sa_handler, SIG_IGN);
  WriteFile("./pipe.exe", "#!/bin/sh\ngrep SigIgn /proc/$$/status\n", 0755);
  ChildProcess child;
  const int code = child.Start(ChildCommand{"./pipe.exe", {"./pipe.exe"}}, UsualMode(), Size(80, 25));
  RunUndoSteps();
  sigaction(SIGPIPE, &old, nullptr);
  ASSERT_EQ(code, 0);
  const std::string output = ReadUntil(child.master(), "\n");
  const std::size_t at = output.find("SigIgn:");
  ASSERT_NE(at, std::string::npos) << output;
  const unsigned long long ignored = std::stoull(output.substr(at + 7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << "SIGPIPE is ignored in the child: " << output;
  EXPECT_TRUE(EndsWithin(child, std::chrono::seconds(10)));
}

}  // namespace
