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

// The process around the machine: the working directory, the environment
// and the signal mask as they were when the first test began. Done before a
// test's fixture is made and after it is gone, as a fixture's members may
// change directory for the test's whole life.
void ResetProcess();
