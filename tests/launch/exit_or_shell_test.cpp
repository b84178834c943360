// The exit dialog on the scripted host: Yes, No and Shell by key and by
// button, the shell step and the messages of a shell that cannot start.
#include "launch/exit_or_shell.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "launch/launch_test_support.h"
#include "platform/machine/folder.h"
#include "platform/machine/run_program.h"
#include "support/zip_writer.h"

namespace {

using ExitOrShellTest = LaunchTest;

// The dialog hands its result back through the reference argument: 13 for Yes, 11 for No. Shell
// also gives 11, so only the list of started children tells those two apart.
TEST_F(ExitOrShellTest, YesNoAndShellByKey) {
  const struct {
    const char* name;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> keys;  // code and scan code
    int choice;
    bool shell;
  } cases[] = {
      {"y", {{'y', 0}}, 13, false},
      {"Y", {{'Y', 0}}, 13, false},
      {"n", {{'n', 0}}, 11, false},
      {"N", {{'N', 0}}, 11, false},
      {"s", {{'s', 0}}, 11, true},
      {"S", {{'S', 0}}, 11, true},
      // Its scan code is the code of "S".
      {"the Delete key", {{0, 83}}, 11, true},
      {"Esc and other keys do nothing", {{27, 0}, {'x', 0}, {13, 0}, {0, 21}, {'n', 0}}, 11, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    int at = 200;
    // The addition inside the call spaces the keys 300 ms apart, starting at 500. After the loop
    // `at` is the moment of the last key, 1700 for the row of five keys.
    for (const auto& [code, scan] : c.keys) host.KeyAt(Milliseconds(at += 300), code, scan);
    // Starting from 13, a row that expects 11 passes only if the dialog really wrote its answer.
    int choice = 13;
    ExitOrShell(choice);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(host.children.size(), c.shell ? 1u : 0u);
    if (!c.shell) {
      // The lower bound proves that the ignored keys before the last one did not end the dialog
      // early.
      EXPECT_GE(host.Elapsed(), Milliseconds(at)) << "ended by the last key";
      EXPECT_LE(host.Elapsed(), Milliseconds(at + 2));
    }
    EXPECT_TRUE(host.ScriptDone());
  }
}

TEST_F(ExitOrShellTest, TheShellStepWritesExitToReturnAndRunsTheInterpreterWithAVisibleCursor) {
  std::string text;
  std::uint8_t attribute = 0;
  int column = 0, row = 0;
  bool visible = false;
  // The screen, cursor and colour are read inside the child's run, because that is the state the
  // shell starts with.
  host.childRunner = [&](const ChildCommand&, const Frame& frame) {
    text = ScreenText(15, 35, 48);
    attribute = AttributeAt(35, 15);
    column = CursorColumn();
    row = CursorRow();
    visible = !frame.screen.CursorHidden();
    // The key at 500 and a shell of 5000 ms make 5500, so the bound of 5502 below leaves no room
    // for the one-second pause of a failed start.
    host.Advance(Milliseconds(5000));
    return ChildResult{};
  };
  host.KeyAt(Milliseconds(500), 'S');
  int choice = 13;
  ExitOrShell(choice);
  ASSERT_EQ(host.children.size(), 1u);
  EXPECT_EQ(host.children[0].command.path, CommandInterpreterPath());
  // Argument 0 is the shell's path; what follows starts it with EXIT
  // defined (ShellExitTest runs it).
  ASSERT_FALSE(host.children[0].command.arguments.empty());
  EXPECT_EQ(host.children[0].command.arguments[0], CommandInterpreterPath());
  EXPECT_EQ(text, "EXIT to Return");
  // The low four bits of an attribute are the text colour; the background is left unchecked.
  EXPECT_EQ(attribute & 0x0F, 15) << "white";
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 16);
  EXPECT_TRUE(visible);
  EXPECT_EQ(choice, 11);
  EXPECT_LE(host.Elapsed(), Milliseconds(5502)) << "a shell that ran is followed by no pause";
}

// Inside an archive the shell starts in the real directory that holds it.
TEST_F(ExitOrShellTest, InsideAnArchiveTheShellStartsBesideIt) {
  ZipWriter zip;
  zip.Add({"sub/ART.ANS", "x"});
  // The temporary stream closes at the end of this statement, so the archive is complete on disk
  // before it is entered.
  std::ofstream("pack.zip", std::ios::binary) << zip.Bytes();
  ASSERT_EQ(EnterFolder("pack.zip/sub"), 0);
  std::string startedIn;
  host.childRunner = [&](const ChildCommand&, const Frame&) {
    startedIn = std::filesystem::current_path().string();
    return ChildResult{};
  };
  host.KeyAt(Milliseconds(500), 'S');
  int choice = 13;
  ExitOrShell(choice);
  ASSERT_EQ(host.children.size(), 1u);
  // The working directory is reported with symbolic links resolved, so the scratch path must be
  // resolved too before the two can match.
  EXPECT_EQ(startedIn, std::filesystem::canonical(scratch_.Path()).string());
  // Running the shell in the real directory must not move the user: the current folder is still
  // the one inside the archive.
  EXPECT_EQ(CurrentFolder(), std::filesystem::canonical(scratch_.Path()).string() + "/pack.zip/sub");
  EXPECT_EQ(EnterFolder(scratch_.Path()), 0);
}

// SHELL is looked up at each call, and a value that does not begin with a slash falls back to
// /bin/sh.
TEST_F(ExitOrShellTest, TheCommandInterpreterIsTheUsersShellByItsAbsolutePath) {
  const struct {
    const char* shell;  // nullptr: unset
    const char* path;
  } cases[] = {
      {"/usr/local/bin/fancy-shell", "/usr/local/bin/fancy-shell"},
      {nullptr, "/bin/sh"},
      {"", "/bin/sh"},
      {"bash", "/bin/sh"},  // a relative name would run a file of the current directory
      {"./sh", "/bin/sh"},
  };
  for (const auto& c : cases) {
    if (c.shell) {
      setenv("SHELL", c.shell, 1);
    } else {
      unsetenv("SHELL");
    }
    EXPECT_EQ(CommandInterpreterPath(), c.path) << (c.shell ? c.shell : "(unset)");
  }
}

TEST_F(ExitOrShellTest, AShellThatCannotStartShowsTheMessageOfItsCodeForOneSecond) {
  const struct {
    int code;
    const char* message;
  } cases[] = {
      {2, "Command.com not found"}, {3, "Path not found"}, {5, "Access denied"},
      {8, "Not enough memory"},     {11, ""},              {38, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Fresh();
    Milliseconds endedAt{0};
    host.childRunner = [&](const ChildCommand&, const Frame&) {
      // Taken when the start fails, so the bounds below measure only the pause that follows, not
      // the wait for the key.
      endedAt = host.Elapsed();
      return ChildResult{c.code, 0};
    };
    host.KeyAt(Milliseconds(500), 's');
    int choice = 13;
    ExitOrShell(choice);
    const std::string message = c.message;
    // Padding to 30 columns also proves that nothing follows the message: 21 characters and 9
    // blanks for code 2. Codes 11 and 38 have no text, yet the pause is the same.
    EXPECT_EQ(ScreenText(16, 1, 30), message + std::string(30 - message.size(), ' ')) << ScreenDump();
    EXPECT_GE(host.Elapsed() - endedAt, Milliseconds(1000));
    EXPECT_LE(host.Elapsed() - endedAt, Milliseconds(1002));
    EXPECT_EQ(choice, 11);
    EXPECT_EQ(ShellErrorMessage(c.code), message);
  }
}

TEST_F(ExitOrShellTest, TheButtonsAreItsMouseZones) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> clicks;
    int choice;
    bool shell;
  } cases[] = {
      {"Yes", {{21, 9}}, 13, false},
      {"No in its middle", {{40, 10}}, 11, false},
      {"Shell at its right edge", {{63, 11}}, 11, true},
      {"row 12, row 8 and column 35 do nothing; then No", {{40, 12}, {40, 8}, {35, 10}, {47, 11}}, 11, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    SetMouseEnabled(true);
    int at = 300;
    for (const auto& [column, row] : c.clicks) {
      ClickAt(at, column, row);
      // After the loop `at` lies 500 ms past the last click, hence the subtraction in the last
      // check. Four clicks fall at 300, 800, 1300 and 1800 and leave 2300.
      at += 500;
    }
    // The value 1 cannot pass for a hidden pointer, so the check below fails if the child never
    // ran.
    int pointerInChild = 1;
    host.childRunner = [&](const ChildCommand&, const Frame&) {
      pointerInChild = MouseDriver().showCounter;
      return ChildResult{};
    };
    int choice = 13;
    ExitOrShell(choice);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(host.children.size(), c.shell ? 1u : 0u);
    if (c.shell) {
      EXPECT_EQ(pointerInChild, -1) << "the pointer is hidden for the shell";
    }
    // Hiding lowers the counter by one, so a second hide would leave -2 and a later single show
    // would not bring the pointer back.
    EXPECT_EQ(MouseDriver().showCounter, -1) << "hidden once on the way out, not twice";
    EXPECT_GE(host.Elapsed(), Milliseconds(at - 500));
    // The release of the last click comes after the dialog has ended.
  }
}

TEST_F(ExitOrShellTest, ASignalThatEndsTheProgramDuringTheShellEndsItWithItsCode) {
  const struct {
    // SIGTERM is 15 and SIGHUP is 1, giving 143 and 129; SIGINT does not follow the 128 rule and
    // gives 255.
    int signal, exitCode;
  } cases[] = {{SIGINT, 255}, {SIGTERM, 128 + SIGTERM}, {SIGHUP, 128 + SIGHUP}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    Fresh();
    // A first field of 0 means the shell did start; the second is the signal that arrived while it
    // ran.
    host.childRunner = [&](const ChildCommand&, const Frame&) { return ChildResult{0, c.signal}; };
    host.KeyAt(Milliseconds(500), 's');
    int choice = 13;
    // Stays -1 if the dialog returns normally, which matches no row. The exit arrives as an
    // exception, so the test can read its code and go on.
    int exitCode = -1;
    try {
      ExitOrShell(choice);
    } catch (const ProgramExit& exit) {
      exitCode = exit.code;
    }
    EXPECT_EQ(exitCode, c.exitCode);
  }
}

}  // namespace
