#include "ansi/show_ansi_file.h"

#include <cerrno>
#include <cstdint>

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"
#include "ansi/ansi_step.h"
#include "ansi/capture.h"
#include "ansi/file_message.h"
#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "state/program_settings.h"

namespace {

constexpr std::uint8_t kEscKey = 27;
constexpr std::uint8_t kPauseKey = 'p';
constexpr std::uint8_t kSnapshotKey = 's';
constexpr int kNormalMode = 3;

bool MouseButtonDown() {
  return Settings.MouseLeft != 0 || Settings.MouseRight != 0 || Settings.MouseMiddle != 0;
}

// Holds the finished picture until a key or, with mouse support on, a
// mouse button; true when a key ended the wait. Button flags left over from
// an earlier dialog count only while the mouse is polled, or a picture would
// vanish at once after the mouse was switched off by a click. A button that
// is still down from the click that picked the file counts only after it has
// been let go, or a short picture would vanish before it was seen.
bool WaitForKeyOrButton() {
  bool heldFromBefore = true;
  for (;;) {
    if (Settings.MouseEnabled != 0) {
      MousePoll(Settings.MouseColumn, Settings.MouseRow, Settings.MouseLeft, Settings.MouseMiddle,
                Settings.MouseRight);
      if (!MouseButtonDown()) {
        heldFromBefore = false;
      } else if (!heldFromBefore) {
        return false;
      }
    }
    if (KeyWaiting()) return true;
  }
}

// Art whose description record asks for it is shown with bright
// backgrounds instead of blink, for this display only: every way out, a
// Ctrl-Break included, gives the blink back.
class BrightBackgroundsForDisplay {
 public:
  explicit BrightBackgroundsForDisplay(bool on) : on_(on) {
    if (on_) SetBrightBackgrounds(true);
  }
  ~BrightBackgroundsForDisplay() {
    if (on_) SetBrightBackgrounds(false);
  }
  BrightBackgroundsForDisplay(const BrightBackgroundsForDisplay&) = delete;
  BrightBackgroundsForDisplay& operator=(const BrightBackgroundsForDisplay&) = delete;

 private:
  bool on_;
};

}  // namespace

void ShowAnsiFile(unsigned delay, int mode) {
  GotoCell(1, 1);
  AnsiState state;
  state.PrintDelay = static_cast<std::uint16_t>(delay);
  SetTextMode(mode);

  // The reader closes the file on every way out, a Ctrl-Break included.
  AnsiReader file;
  if (!file.Open(Settings.AnsiFile)) {
    const int error = file.OpenError();
    SetTextMode(kNormalMode);
    ShowFileError("Cannot open", Settings.AnsiFile, error);
    return;
  }
  const BrightBackgroundsForDisplay brightBackgrounds(file.Sauce() && file.Sauce()->IceColours());

  for (;;) {
    // A turn that changed nothing on the screen (a saved cursor, an unknown
    // sequence) is still work: the key test must not sleep after it.
    if (KeyWaitingWithoutPause()) {
      Settings.LastKey = ReadKeyCode();
      if (Settings.LastKey == kEscKey) {
        file.Close();
        SetTextMode(kNormalMode);
        return;
      }
      if (Settings.LastKey == kPauseKey) {
        while (!KeyWaiting()) {
        }
        Settings.LastKey = ReadKeyCode();
      }
      // The mode given, not the one an ESC[= in the file may have set,
      // decides the size of every snapshot.
      if (Settings.LastKey == kSnapshotKey) TakeSnapshot(mode);
    }
    if (AnsiRun(file, state)) break;
  }

  if (file.ReadFailed()) {
    // A picture cut short by a read error is not held as if it were done.
    const int error = file.ReadError() != 0 ? file.ReadError() : EIO;
    file.Close();
    ShowFileError("Cannot read", Settings.AnsiFile, error);
    SetTextMode(kNormalMode);
    return;
  }

  file.Close();
  // A wait ended by a button takes no snapshot; a key typed meanwhile stays
  // in the buffer.
  if (WaitForKeyOrButton()) {
    Settings.LastKey = ReadKeyCode();
    if (Settings.LastKey == kSnapshotKey) TakeSnapshot(mode);
  }
  SetTextMode(kNormalMode);
}
