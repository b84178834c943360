// Runs a child program on a pseudo-terminal and relays between it and the
// user's terminal until it ends: the user's keys go to the child, its
// output goes to the terminal as it comes and into libvterm, which keeps
// the child's screen. The program's hooks go on meanwhile: the timer
// vector gets its ticks and the keyboard vector hears of the user's keys.
// Whatever they draw on the program's screen (the saver) is shown instead
// of the child's screen, the child's output held back (never lost: libvterm
// still takes it), until the next key gives the child its screen back
// exactly as libvterm holds it, its modes included. The program's own
// drawing is paused. The terminal's answers to a child's questions that
// come after the child has ended never reach the program.
#pragma once

#include <termios.h>

#include <string_view>

#include "platform/machine/host.h"

class Renderer;

struct RelayTerminal {
  int input, output;  // the user's terminal
  termios userMode;   // its settings as the program found them: the child's
  Renderer& renderer; // draws the program's screen
  // What turns the program's mouse reporting on while its screen covers the
  // child's; empty while the program has it off.
  std::string_view mouseOn = {};
};

// Starts `command`; returns its result once it has ended, with the
// terminal's modes reset. `frame` is what the terminal shows now.
ChildResult RelayChild(RelayTerminal& terminal, const ChildCommand& command, const Frame& frame);
