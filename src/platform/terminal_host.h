// The host for a user at a terminal: raw mode and the alternate screen, a
// renderer that sends only the cells that changed, an input decoder from
// terminal sequences to the PC's key codes, SGR mouse reports, and the
// terminal put back on every way out.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

class TerminalHost : public Host {
 public:
  // Takes over the terminal on standard input and output. Returns null, with
  // the reason in `error`, when there is no terminal to take over.
  static std::unique_ptr<TerminalHost> Open(std::string& error);
  // Puts the terminal back as it was found.
  ~TerminalHost() override;
};

// Puts the terminal back from anywhere, also from a signal handler; does
// nothing when no terminal host is open. Safe to call more than once.
void RestoreTerminal();
