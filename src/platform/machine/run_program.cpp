#include "platform/machine/run_program.h"

#include <csignal>
#include <cstdlib>

#include "platform/machine/console.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/pump.h"
#include "platform/machine/shell_start.h"

int RunChildCommand(const ChildCommand& command) {
  CheckBreak();
  // The host draws this frame whole before the child's first byte.
  const MouseDriverState& mouse = MouseDriver();
  const ChildResult result =
      CurrentHost().RunChild(command, Frame{Screen(), mouse.showCounter == 0, MouseDriverColumn(), MouseDriverRow()});
  // Drawn whole at the next frame: the terminal showed the child meanwhile.
  ++gScreenGeneration;
  if (result.endingSignal == SIGINT) {
    RaiseBreak();
    CheckBreak();
  } else if (result.endingSignal != 0) {
    throw ProgramExit{128 + result.endingSignal};
  }
  return result.errorCode;
}

int RunProgramFile(const std::string& path) { return RunChildCommand(ChildCommand{path, {path}}); }

std::string CommandInterpreterPath() {
  // A relative SHELL would name a file of whatever directory is current,
  // which may be one of art from anywhere: only an absolute one counts.
  const char* shell = std::getenv("SHELL");
  if (shell && shell[0] == '/') return shell;
  return "/bin/sh";
}

int RunCommandInterpreter() {
  // Its start-up files last until it has ended.
  const ShellStart start(CommandInterpreterPath());
  return RunChildCommand(start.command());
}
