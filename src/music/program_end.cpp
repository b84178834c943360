/*
 * Keeps a single shut-down routine: a later install replaces the earlier one, and null removes it.
 */
#include "music/program_end.h"

#include "platform/console.h"

namespace {
ProgramEndRoutine gProgramEnd = nullptr;
}

void InstallProgramEnd(ProgramEndRoutine routine) { gProgramEnd = routine; }

void EndProgram(int exitCode) {
  if (gProgramEnd != nullptr) gProgramEnd(exitCode);
  throw ProgramExit{exitCode};
}
