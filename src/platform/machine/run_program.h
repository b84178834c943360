// The program-execution service: a child runs on the user's terminal
// until it ends, and the result is the code the launcher prints (0 when it
// ran). The saver's hooks and the music go on meanwhile; afterwards the
// program's screen is drawn whole again. When the program is told to end
// while a child runs (Ctrl-C from outside, SIGTERM, SIGHUP), the child's
// session is ended first, and then the program ends as the signal says.
#pragma once

#include <string>

#include "platform/machine/host.h"

// Runs the program file at `path`, with no arguments, as it is: never
// through a shell and never looked up on a search path.
int RunProgramFile(const std::string& path);

// Runs the command interpreter: the user's login shell (SHELL when it names
// a file by its absolute path, else /bin/sh), interactive, with the user's
// start-up files and EXIT as a command that ends it (platform/machine/shell_start.h).
int RunCommandInterpreter();
std::string CommandInterpreterPath();

// The common step of both.
int RunChildCommand(const ChildCommand& command);
