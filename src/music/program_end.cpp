/*
 * Keeps one replaceable shut-down routine and ends the program through it, with an exception as
 * fallback.
 */
#include "music/program_end.h"

#include "platform/machine/console.h"

namespace {
ProgramEndRoutine gProgramEnd = nullptr;
}

void InstallProgramEnd(ProgramEndRoutine routine) { gProgramEnd = routine; }

void EndProgram(int exitCode) {
  if (gProgramEnd != nullptr) gProgramEnd(exitCode);
  throw ProgramExit{exitCode};
}
