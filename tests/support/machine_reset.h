// Test support: the whole machine put back to the state a fresh process
// starts in, so that no test sees what an earlier one left behind, whatever
// order the tests run in.
#pragma once

#include "platform/machine/host.h"

// Ends a start-up that was never shut down, closes the audio output, puts
// the speaker voice, the settings (freeing a file table left in them), the
// mouse interface and driver, the console (screen model, key buffer, break
// flag), the pump and its vectors, the screen saver's state and the saver
// logo back to their start values, then installs `host` (none when null)
// with the console started on it.
void ResetMachine(Host* host);

// The process around the machine: the working directory, the environment,
// the signal mask and every signal's disposition as they were when the
// first test began. Done before a test's fixture is made and after it is
// gone, as a fixture's members may change directory for the test's whole
// life.
void ResetProcess();

// Once, before the first test: every catchable signal that the process was
// started with ignored or blocked (as `nohup` or a CI runner may start it)
// goes back to what a process that nobody set up has, so that no test's
// result depends on how the test program was started. Handlers that the
// runtime installed before main (a sanitizer's) are left in place.
void StartFromDefaultSignals();
