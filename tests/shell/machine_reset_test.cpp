// The machine reset that every test starts from: whatever a test leaves
// behind, the next one sees the machine as a fresh process has it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/pump.h"
#include "platform/machine/scripted_host.h"
#include "screens/draw_screen.h"
#include "shell/program.h"
#include "state/file_table.h"
#include "state/program_settings.h"
#include "support/machine_reset.h"
#include "support/scripted_console.h"

namespace {

std::string WorkingDirectory() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) ? path : "";
}

// With a null new set sigprocmask changes nothing and only reports the current mask. sigismember
// may also return -1, hence the comparison with 1.
bool Blocked(int signal) {
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

// Only the addresses of these two matter: ExpectSame would find them in the vectors if a reset
// left them there.
void LeftBehindTimerHook() {}
void LeftBehindKeyboardHook() {}

// Everything of the machine that a test can see, as one fresh process has it.
struct Seen {
  // Held by value, so a later change to the machine does not reach a snapshot already taken.
  ScreenModel screen;
  InterruptHandler timer, keyboard;
  std::uint32_t ticks;
  MouseDriverState driver;
  MouseRegisters registers;
  std::uint16_t cellWidth, cellHeight;
  ProgramSettings settings;
  int logoTop;
};

// The values follow the order of the fields in Seen; a field added there needs its value at the
// same place here.
Seen Look() {
  return {Screen(),       GetTimerVector(), GetKeyboardVector(), TimerTicks(), MouseDriver(), MouseRegisterBlock,
          MouseCellWidth, MouseCellHeight,  Settings,            SaverLogoTopRow()};
}

// Compares field by field so that a failure names what was left over. A new piece of machine state
// has to be added here as well as in Seen and Look, or a leftover in it goes unnoticed.
void ExpectSame(const Seen& now, const Seen& fresh) {
  EXPECT_EQ(std::memcmp(now.screen.cells.data(), fresh.screen.cells.data(), now.screen.cells.size()), 0) << ScreenDump();
  EXPECT_EQ(now.screen.mode.number, fresh.screen.mode.number);
  EXPECT_EQ(now.screen.windowRight, fresh.screen.windowRight);
  EXPECT_EQ(now.screen.windowBottom, fresh.screen.windowBottom);
  EXPECT_EQ(now.screen.cursorColumn, fresh.screen.cursorColumn);
  EXPECT_EQ(now.screen.cursorRow, fresh.screen.cursorRow);
  EXPECT_EQ(now.screen.cursorStart, fresh.screen.cursorStart);
  EXPECT_EQ(now.screen.attribute, fresh.screen.attribute);
  EXPECT_EQ(now.screen.normalAttribute, fresh.screen.normalAttribute);
  EXPECT_EQ(now.timer, fresh.timer);
  EXPECT_EQ(now.keyboard, fresh.keyboard);
  EXPECT_EQ(now.ticks, fresh.ticks);
  EXPECT_EQ(now.driver.left, fresh.driver.left) << "a button left down";
  EXPECT_EQ(now.driver.right, fresh.driver.right);
  EXPECT_EQ(now.driver.middle, fresh.driver.middle);
  EXPECT_EQ(now.driver.pixelX, fresh.driver.pixelX);
  EXPECT_EQ(now.driver.pixelY, fresh.driver.pixelY);
  EXPECT_EQ(now.driver.showCounter, fresh.driver.showCounter);
  EXPECT_EQ(now.driver.entryCode, fresh.driver.entryCode);
  EXPECT_EQ(now.registers.bx, fresh.registers.bx);
  EXPECT_EQ(now.registers.cx, fresh.registers.cx);
  EXPECT_EQ(now.registers.dx, fresh.registers.dx);
  EXPECT_EQ(now.cellWidth, fresh.cellWidth);
  EXPECT_EQ(now.cellHeight, fresh.cellHeight);
  EXPECT_EQ(now.settings.MouseEnabled, fresh.settings.MouseEnabled);
  EXPECT_EQ(now.settings.MouseLeft, fresh.settings.MouseLeft);
  EXPECT_EQ(now.settings.MenuSelection, fresh.settings.MenuSelection);
  EXPECT_EQ(now.settings.FileTable, nullptr);
  EXPECT_EQ(now.settings.FileCount, fresh.settings.FileCount);
  EXPECT_EQ(now.settings.CaptureNumber, fresh.settings.CaptureNumber);
  EXPECT_EQ(now.settings.CharDelay, fresh.settings.CharDelay);
  EXPECT_EQ(now.settings.AnsiMask, fresh.settings.AnsiMask);
  EXPECT_EQ(now.settings.StartDirectory, fresh.settings.StartDirectory);
  EXPECT_EQ(now.settings.MenuItems, fresh.settings.MenuItems);
  EXPECT_EQ(now.logoTop, fresh.logoTop);
}

class MachineResetTest : public ScriptedConsoleTest {};

// Takes a snapshot, disturbs the machine, resets it and compares. A check proves something only
// where the disturbance moves its value off the fresh state, so a new field in Seen wants a
// matching change here.
TEST_F(MachineResetTest, WhatATestLeavesBehindIsGoneForTheNext) {
  const Seen fresh = Look();
  const std::string home = WorkingDirectory();

  // A test that started the program, pressed a button, typed ahead, moved
  // the logo, changed the screen and the settings, and never cleaned up.
  StartUp();
  Settings.MouseEnabled = 1;
  Settings.CaptureNumber = 7;
  Settings.CharDelay = 40;
  Settings.FileTable = NewFileTable();
  Settings.FileCount = 3;
  host.MouseAt(Milliseconds(0), 30, 12, true, true, true);
  unsigned column = 0, row = 0;
  std::uint8_t left = 0, middle = 0, right = 0;
  MousePoll(column, row, left, middle, right);
  ASSERT_EQ(left, 1) << "the button is down when the test ends";
  MouseShow();
  MouseCellWidth = 16;
  DrawScreen(1);
  DrawScreen(1);
  SetTextMode(259);
  SetWindow(3, 3, 20, 20);
  SetForeground(12);
  WriteText("left behind");
  HideCursor();
  PushKey('x', 0x2D);
  SetTimerVector(LeftBehindTimerHook);
  SetKeyboardVector(LeftBehindKeyboardHook);
  host.Advance(Milliseconds(500));
  Pump();
  // Comes after the screen writes, since a pending break surfaces as an exception from WriteText.
  RaiseBreak();

  ScriptedHost next;
  ResetMachine(&next);
  // Has to come before the WriteText below, which itself changes the cells and the cursor.
  ExpectSame(Look(), fresh);
  EXPECT_FALSE(KeyWaiting()) << "no key typed ahead by the last test";
  EXPECT_NO_THROW(WriteText("x")) << "no break pending from the last test";
  EXPECT_EQ(WorkingDirectory(), home);
  // The local host is destroyed at the end of this test, so the machine goes back to the fixture's
  // host, which outlives it and is still there for TearDown.
  ResetMachine(&host);
}

// The process around the machine: a test that changed directory, set a
// variable or blocked a signal leaves none of it to the next test.
TEST(ProcessResetTest, DirectoryEnvironmentAndSignalMaskComeBack) {
  const std::string home = WorkingDirectory();
  // The signal and the variable both have to be clear at the start, or the checks after the reset
  // would prove nothing.
  ASSERT_FALSE(Blocked(SIGTSTP));
  ASSERT_EQ(std::getenv("ANSISCOPE_LEFT_BEHIND"), nullptr);
  // Copied before setenv can overwrite it. An unset HOME reads as null, which cannot make a
  // std::string, so it counts as empty.
  const std::string home_variable = std::getenv("HOME") ? std::getenv("HOME") : "";

  ASSERT_EQ(chdir(std::filesystem::temp_directory_path().c_str()), 0);
  setenv("ANSISCOPE_LEFT_BEHIND", "1", 1);
  // A variable that was already set must get its old value back, while the new one above must
  // vanish altogether.
  setenv("HOME", "/nowhere/at/all", 1);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  // SIG_BLOCK adds to the mask, and the mask, like the directory and the environment, belongs to
  // the process, so it outlasts the test unless it is reset.
  sigprocmask(SIG_BLOCK, &stop, nullptr);

  ResetProcess();
  EXPECT_EQ(WorkingDirectory(), home);
  EXPECT_EQ(std::getenv("ANSISCOPE_LEFT_BEHIND"), nullptr);
  EXPECT_EQ(std::getenv("HOME") ? std::getenv("HOME") : "", home_variable);
  EXPECT_FALSE(Blocked(SIGTSTP));
}

}  // namespace
