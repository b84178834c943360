// The exit dialog: Yes ends the program (the choice stays at 13), No goes
// back to the menu, Shell runs the command interpreter until the user
// leaves it and then goes back to the menu (both set the choice to 11).
#pragma once

void ExitOrShell(int& menuChoice);

// The message for a command interpreter that could not be started, by its
// code; empty for a code without one.
const char* ShellErrorMessage(int code);
