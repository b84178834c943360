#include "ansi/show_ansi_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"
#include "ansi/ansi_step.h"
#include "ansi/capture.h"
#include "ansi/file_message.h"
#include "ansi/kept_rows.h"
#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "state/program_settings.h"

namespace {

constexpr std::uint8_t kEscKey = 27;
constexpr std::uint8_t kPauseKey = 'p';
constexpr std::uint8_t kSnapshotKey = 's';
constexpr int kNormalMode = 3;
constexpr int kRowsPerWheelNotch = 3;

bool MouseButtonDown() {
  return Settings.MouseLeft != 0 || Settings.MouseRight != 0 || Settings.MouseMiddle != 0;
}

// What ended a turn of the wait at the end of a picture.
enum class EndInput { Key, Button, WheelStep };

// Holds the finished picture until a key or, with mouse support on, a
// mouse button or (where the picture can be scrolled) a notch of the
// wheel. Button flags left over from an earlier dialog count only while the
// mouse is polled, or a picture would vanish at once after the mouse was
// switched off by a click. A button that is still down from the click that
// picked the file counts only after it has been let go, or a short picture
// would vanish before it was seen; that holds across the turns of one wait.
class EndWait {
 public:
  // `wheelStep` is -1 (up) or 1 (down) when a notch ended the turn.
  EndInput Next(bool wheel, int& wheelStep) {
    for (;;) {
      if (Settings.MouseEnabled != 0) {
        MousePoll(Settings.MouseColumn, Settings.MouseRow, Settings.MouseLeft, Settings.MouseMiddle,
                  Settings.MouseRight);
        if (!MouseButtonDown()) {
          heldFromBefore_ = false;
        } else if (!heldFromBefore_) {
          return EndInput::Button;
        }
        // Notches turned before the wait (during the drawing, or left by
        // the list) are not the user's moves of this view.
        if (wheel && firstPoll_) ForgetWheelSteps();
        firstPoll_ = false;
        if (wheel && (wheelStep = TakeWheelStep()) != 0) return EndInput::WheelStep;
      }
      if (KeyWaiting()) return EndInput::Key;
    }
  }

 private:
  bool heldFromBefore_ = true;
  bool firstPoll_ = true;
};

// The end of a picture whose rows scrolled off the top: a view as high as
// the screen over the kept rows and the final screen, which starts on the
// final screen. Each move draws the view into the screen's cells, so that
// a snapshot takes what is shown; nothing is drawn while it stands still.
class ScrollBackView {
 public:
  explicit ScrollBackView(const KeptRows& kept)
      : kept_(kept), rowBytes_(2 * static_cast<std::size_t>(ScreenColumns())), rows_(ScreenRows()),
        top_(kept.Count()) {
    const std::uint8_t* cells = Screen().cells.data();
    finalScreen_.assign(cells, cells + rowBytes_ * static_cast<std::size_t>(rows_));
  }

  // Moves for the extended key with this scan code; false for a key that
  // does not move the view.
  bool MoveForKey(std::uint8_t scan) {
    switch (scan) {
      case kUpScan: MoveTo(top_ - 1); return true;
      case kDownScan: MoveTo(top_ + 1); return true;
      case kPageUpScan: MoveTo(top_ - rows_); return true;
      case kPageDownScan: MoveTo(top_ + rows_); return true;
      case kHomeScan: MoveTo(0); return true;
      case kEndScan: MoveTo(kept_.Count()); return true;
      default: return false;
    }
  }

  void MoveBy(int rows) { MoveTo(top_ + rows); }

 private:
  static constexpr std::uint8_t kUpScan = 72, kDownScan = 80, kPageUpScan = 73, kPageDownScan = 81,
                                kHomeScan = 71, kEndScan = 79;

  // `top` is the row of the picture on the screen's first row, 0 the
  // oldest kept; the final screen starts at kept_.Count().
  void MoveTo(int top) {
    top = std::clamp(top, 0, kept_.Count());
    if (top == top_) return;
    top_ = top;
    std::uint8_t* cells = VideoCells();
    for (int row = 0; row < rows_; ++row) {
      const int line = top_ + row;
      const std::uint8_t* from = line < kept_.Count()
                                     ? kept_.Row(line)
                                     : finalScreen_.data() + rowBytes_ * static_cast<std::size_t>(line - kept_.Count());
      std::memcpy(cells + rowBytes_ * static_cast<std::size_t>(row), from, rowBytes_);
    }
  }

  const KeptRows& kept_;
  std::size_t rowBytes_;
  int rows_;
  int top_;
  std::vector<std::uint8_t> finalScreen_;
};

// The end of a picture that never scrolled, as the display always ended:
// a wait ended by a button takes no snapshot; a key typed meanwhile stays in
// the buffer, and an extended key ends it on its 0, its scan code left for
// the list.
void HoldPicture(int mode) {
  EndWait wait;
  int wheelStep = 0;
  if (wait.Next(false, wheelStep) == EndInput::Key) {
    Settings.LastKey = ReadKeyCode();
    if (Settings.LastKey == kSnapshotKey) TakeSnapshot(mode);
  }
}

// The end of a picture that scrolled: the extended keys Up, Down, PgUp,
// PgDn, Home and End and the wheel move the view, and the wait goes on;
// every other key and a button end it as they end the wait of a picture
// that never scrolled. Only the real extended keys move it: a letter whose
// code is one of their scan codes ends the wait.
void HoldScrolledPicture(const KeptRows& kept, int mode) {
  ScrollBackView view(kept);
  EndWait wait;
  for (;;) {
    int wheelStep = 0;
    const EndInput input = wait.Next(true, wheelStep);
    if (input == EndInput::Button) return;
    if (input == EndInput::WheelStep) {
      view.MoveBy(kRowsPerWheelNotch * wheelStep);
      continue;
    }
    Settings.LastKey = ReadKeyCode();
    if (Settings.LastKey == 0 && view.MoveForKey(PendingScanCode())) {
      Settings.LastKey = ReadKeyCode();
      continue;
    }
    if (Settings.LastKey == kSnapshotKey) TakeSnapshot(mode);
    return;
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
  KeptRows kept;
  const RowsKeptWhileShown keeping(kept);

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
  // Rows of another width than the screen's came before a mode switch that
  // cleared it: they are no part of what is shown now.
  if (kept.Count() > 0 && kept.Columns() == ScreenColumns()) {
    HoldScrolledPicture(kept, mode);
  } else {
    HoldPicture(mode);
  }
  SetTextMode(kNormalMode);
}
