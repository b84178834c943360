// Start-up, the main loop and shut-down of the program.
#pragma once

// Runs start-up in its fixed order: console, mouse cells, every setting at
// its start value, 80 x 25 colour, the saver's hooks, masks and menu texts.
void StartUp();

// Shows the main menu and carries out the chosen item until the exit dialog
// leaves the choice at 13.
void MainLoop();

// Stops the music, makes the start-up directory current, puts the keyboard
// and timer vectors back, shows the cursor at the top left, and ends the
// program with the exit code (by throwing ProgramExit to main).
[[noreturn]] void ShutDown(int exitCode);

// The same clean-up for the ways out that skip ShutDown (Ctrl-Break, a
// signal, a fatal error): never leave music playing or the hooks installed.
void ShutDownQuietly();
