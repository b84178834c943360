// The host for a user at a terminal: raw mode and the alternate screen, a
// renderer that sends only the cells that changed, an input decoder from
// terminal sequences to the PC's key codes, SGR mouse reports, and the
// terminal put back on every way out.
#pragma once

#include <termios.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/host.h"
#include "platform/terminal/input_watch.h"
#include "platform/vt/input_decoder.h"
#include "platform/vt/renderer.h"

class TerminalHost : public Host {
 public:
  // Takes over the terminal on standard input and output. Returns null, with
  // the reason in `error`, when there is no terminal to take over or TERM
  // names none that can be drawn on (TerminalKindRefusal).
  static std::unique_ptr<TerminalHost> Open(std::string& error);
  // The same on other descriptors (a pseudo-terminal in tests), whatever
  // TERM says. One host at a time: the terminal set-up and the signal handlers are the process's.
  static std::unique_ptr<TerminalHost> OpenOn(int input, int output, std::string& error);
  // Puts the terminal back as it was found.
  ~TerminalHost() override;

  TimePoint Now() override;
  void WaitUntil(TimePoint deadline) override;
  void ReadInput(std::vector<InputEvent>& events) override;
  void Present(const Frame& frame) override;
  void Bell() override;
  void SpeakerTone(unsigned hz) override;
  void SpeakerOff() override;
  void SetMouseReporting(bool on) override;
  bool CanReportMouse() override;
  ChildResult RunChild(const ChildCommand& command, const Frame& frame) override;

  const Renderer& renderer() const { return renderer_; }

 private:
  TerminalHost(int input, int output, ColourDepth depth);
  void UpdateSize();
  void Write(const std::string& bytes);
  void AfterSignals();
  bool IsSuspendKey(const InputEvent& event) const;

  int input_, output_;
  bool inputOpen_ = true, outputOpen_ = true;
  bool outputLossTold_ = false;
  bool frameShown_ = false;  // a first frame has been written
  Renderer renderer_;
  InputDecoder decoder_;
  std::vector<InputEvent> decoded_;
  std::string frameBytes_;
  bool mouseReporting_ = false;
  std::unique_ptr<InputWatch> watch_;
  // The last wait's poll, for the read right after it.
  bool inputPolled_ = false, inputReady_ = false;
  TimePoint lastBell_{};
  termios userMode_{};  // the terminal's settings as found: a child's
};

// Why the program does not start on a terminal of the kind that `term`
// (TERM) names, or null when it does: no kind at all, or "dumb".
const char* TerminalKindRefusal(const char* term);

// Whether the terminal that the environment (`variable` reads it) tells of
// keeps DEC double-width lines, which the 40-column modes are drawn on.
// ANSISCOPE_DOUBLE_WIDTH=1 or 0 says so outright; otherwise only xterm
// does: XTERM_VERSION set, TERM of the xterm kind, and neither tmux nor GNU
// screen in between (TMUX, STY), which keep no double-width lines. VTE
// has none; konsole draws them but may not place the cursor on them as
// xterm does: either of them (VTE_VERSION, KONSOLE_VERSION) started from
// an xterm inherits XTERM_VERSION, and is drawn on letter-spaced.
bool TerminalHasDoubleWidthLines(const std::function<const char*(const char*)>& variable);

// Puts the terminal back from anywhere, also from a signal handler; does
// nothing when no terminal host is open. Safe to call more than once.
void RestoreTerminal();
