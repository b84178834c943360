// The way the music dialogs end the whole program ("No sound" in the
// device menu): through the shut-down that the shell installs at start-up,
// as a vector, since the shell sits above this floor.
#pragma once

using ProgramEndRoutine = void (*)(int exitCode);

void InstallProgramEnd(ProgramEndRoutine routine);

// Runs the installed shut-down with `exitCode`. Without one (or should it
// return) it ends the program by throwing ProgramExit, as ShutDown does.
[[noreturn]] void EndProgram(int exitCode);
