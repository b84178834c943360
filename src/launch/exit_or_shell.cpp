/*
 * Shows the exit picture and loops until Y, N, S or a click on one of the three buttons decides.
 * The outcome goes back only through `menuChoice`, which Yes leaves untouched. Shell runs the
 * command interpreter inside the dialog, so control returns here before the menu gets its choice.
 */
#include "launch/exit_or_shell.h"

#include <cctype>
#include <cstdint>

#include "mouse/dialog_input.h"
#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "platform/machine/run_program.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"

namespace {

constexpr std::uint8_t kNoKey = 0;
constexpr int kGoOn = 11;

bool KnownKey(std::uint8_t key) { return key == 'Y' || key == 'N' || key == 'S'; }

bool ClickedButton(unsigned firstColumn, unsigned lastColumn) {
  return Settings.MouseRow >= 9 && Settings.MouseRow <= 11 && Settings.MouseColumn >= firstColumn &&
         Settings.MouseColumn <= lastColumn;
}

struct ShellError {
  int code;
  const char* message;
};

constexpr ShellError kShellErrors[] = {
    {2, "Command.com not found"},
    {3, "Path not found"},
    {5, "Access denied"},
    {8, "Not enough memory"},
};

// Returns whether it hid the pointer.
bool ShellStep(int& menuChoice) {
  // The caller needs this result: the driver counts hides, so the pointer must not be hidden a
  // second time on the way out.
  const bool hid = Settings.MouseEnabled != 0;
  if (hid) MouseHide();
  menuChoice = kGoOn;
  GotoCell(35, 15);
  SetForeground(15);
  WriteText("EXIT to Return\r\n");
  ShowCursor();  // the command interpreter has a visible cursor
  const int code = RunCommandInterpreter();
  if (code != 0) {
    WriteText(ShellErrorMessage(code));
    DelayMs(1000);
  }
  return hid;
}

}  // namespace

const char* ShellErrorMessage(int code) {
  for (const ShellError& error : kShellErrors) {
    if (error.code == code) return error.message;
  }
  return "";
}

void ExitOrShell(int& menuChoice) {
  const PointerAsFound pointer;
  ClearScreen();
  DrawScreen(8);
  std::uint8_t key = kNoKey;
  bool done = false;
  bool pointerHidden = false;
  DelayMs(100);
  if (Settings.MouseEnabled) {
    MouseSetPosition(1, 1);
    MouseShow();
  }
  while (!done) {
    Settings.MouseColumn = 0;
    Settings.MouseRow = 0;
    // The upper-case code is written back into `key`, so 'y' passes the tests below as 'Y'.
    WaitForDialogInput(key, [&key](std::uint8_t code) {
      key = static_cast<std::uint8_t>(std::toupper(code));
      return KnownKey(key) || DialogButtonDown();
    });
    // A key outranks the pointer's cell. With the pointer resting on column 40, row 10, pressing Y
    // would otherwise also match the No button and set the choice to 11; cell 0, 0 matches no
    // button.
    if (KnownKey(key)) {
      Settings.MouseColumn = 0;
      Settings.MouseRow = 0;
    }
    if (key == 'Y' || ClickedButton(21, 31)) done = true;
    if (key == 'N' || ClickedButton(37, 47)) {
      done = true;
      menuChoice = kGoOn;
    }
    if (key == 'S' || ClickedButton(53, 63)) {
      done = true;
      pointerHidden = ShellStep(menuChoice);
    }
  }
  if (Settings.MouseEnabled && !pointerHidden) MouseHide();
}
