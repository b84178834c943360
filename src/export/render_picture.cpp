#include "export/render_picture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"
#include "ansi/ansi_step.h"
#include "ansi/capture.h"
#include "platform/machine/console.h"
#include "platform/machine/open_for_reading.h"

namespace {

// A capture by its extension, in either case (DOS names are upper case).
bool IsCaptureName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".cap";
}

// The PNG being made, a row of cells at a time: from the rows that scroll
// off the top while the file plays (a tall picture), then from the screen.
class Canvas {
 public:
  Canvas(const PictureFonts& fonts, PngWriter& png, int fd)
      : fonts_(fonts), png_(png), fd_(fd),
        lines_(kTallestGlyph * PngWriter::LineBytes(kPictureWidth)) {}

  // One row of cells of a screen in `mode`.
  void AddRow(const std::uint8_t* cells, const TextMode& mode) {
    if (error_ != 0) return;
    if (rows_ == kMostPictureRows) {
      full_ = true;
      return;
    }
    if (!begun_) {
      begun_ = true;
      error_ = png_.Begin(fd_, kPictureWidth, PaletteFor(mode));
      if (error_ != 0) return;
    }
    const CellFont& font = mode.font8x8 ? fonts_.font8 : fonts_.font16;
    const std::size_t stride = PngWriter::LineBytes(kPictureWidth);
    PaintCellRow(font, cells, mode.columns, mode.columns == 40, bit_, lines_.data() + 1, stride);
    error_ = png_.WriteLines(lines_.data(), font.height);
    ++rows_;
  }

  int Finish() {
    if (error_ == 0) error_ = png_.Finish();
    return error_;
  }

  // Decided before the first row is painted.
  void SetBlinkBit(BlinkBit bit) { bit_ = bit; }
  BlinkBit Bit() const { return bit_; }
  int Error() const { return error_; }
  bool Full() const { return full_; }
  int Rows() const { return rows_; }

 private:
  const PictureFonts& fonts_;
  BlinkBit bit_ = BlinkBit::Blink;
  PngWriter& png_;
  int fd_;
  std::vector<std::uint8_t> lines_;
  bool begun_ = false;
  bool full_ = false;
  int error_ = 0;
  int rows_ = 0;
};

// The canvas that the rows leaving the screen go to, while a tall picture
// is made. The console's hook is a plain function, as an interrupt vector is.
Canvas* gTallCanvas = nullptr;

void RowLeaving(const std::uint8_t* cells, const TextMode& mode) { gTallCanvas->AddRow(cells, mode); }

class TallHookInstalled {
 public:
  explicit TallHookInstalled(Canvas* canvas) {
    if (canvas == nullptr) return;
    gTallCanvas = canvas;
    SetRowLeavingHook(RowLeaving);
  }
  ~TallHookInstalled() {
    SetRowLeavingHook(nullptr);
    gTallCanvas = nullptr;
  }
  TallHookInstalled(const TallHookInstalled&) = delete;
  TallHookInstalled& operator=(const TallHookInstalled&) = delete;
};

// A row of nothing but blank characters, in whatever colour a clear or a
// scroll left it.
bool RowIsBlank(const ScreenModel& screen, int row) {
  for (int column = 1; column <= screen.mode.columns; ++column) {
    const std::uint8_t c = screen.CharAt(column, row);
    if (c != ' ' && c != 0 && c != 255) return false;
  }
  return true;
}

// Plays the ANSI file onto the screen. "" when it was read to its end (or
// to where a full tall canvas stopped it), otherwise the reason.
std::string PlayFile(const PictureRequest& request, Canvas& canvas) {
  AnsiReader file;
  if (!file.Open(request.input)) return "cannot open it: " + OpenErrorText(file.OpenError());
  if (file.Sauce() && file.Sauce()->IceColours()) canvas.SetBlinkBit(BlinkBit::BrightBackground);
  if (file.AtEnd() && !file.ReadFailed()) return "it is empty: there is nothing to draw";
  AnsiState state;
  state.PrintDelay = 0;
  state.PlayTunes = false;
  while (!AnsiStep(file, state)) {
    if (canvas.Full() || canvas.Error() != 0) break;
  }
  if (file.ReadFailed()) return std::string("cannot read it: ") + std::strerror(file.ReadError());
  return "";
}

std::string PutCapture(const std::string& path) {
  const char* failedStep = nullptr;
  const int error = LoadCapture(path, failedStep);
  if (error == 0) return "";
  return std::string(error == EISDIR || error == kNotRegularFile ? "cannot open it: " : "cannot read it: ") +
         OpenErrorText(error);
}

}  // namespace

Palette16 PaletteFor(const TextMode& mode) {
  Palette16 palette;
  for (int i = 0; i < 16; ++i) palette[i] = mode.mono ? GreyOf(i) : VgaColour(i);
  return palette;
}

PictureResult DrawPicture(const PictureRequest& request, const PictureFonts& fonts, PngWriter& png, int fd) {
  PictureResult result;
  // Every picture starts on a fresh screen in the chosen mode, as a display does.
  SetTextMode(request.mode);
  Canvas canvas(fonts, png, fd);
  std::string reason;
  const bool capture = IsCaptureName(request.input);
  {
    TallHookInstalled hook(request.tall && !capture ? &canvas : nullptr);
    reason = capture ? PutCapture(request.input) : PlayFile(request, canvas);
  }
  if (reason.empty() && canvas.Error() == 0) {
    const ScreenModel& screen = Screen();
    int last = screen.mode.rows;
    // A tall picture ends above the blank rows from the cursor down: the
    // line end after the last line brought the cursor onto a row that was
    // only scrolled in (in the colour then in force), never drawn on. Rows
    // above the cursor are the artist's, blank or not.
    if (request.tall) {
      const int lowest = std::max(screen.cursorRow, 1);
      while (last >= lowest && RowIsBlank(screen, last)) --last;
      if (last == 0 && canvas.Rows() == 0) last = 1;  // a picture has at least one row
    }
    for (int row = 1; row <= last; ++row) {
      canvas.AddRow(&screen.cells[2 * static_cast<std::size_t>(screen.Index(1, row))], screen.mode);
    }
  }
  if (reason.empty()) {
    if (const int error = canvas.Finish(); error != 0) {
      reason = std::string("cannot write the picture: ") + std::strerror(error);
    }
  }
  result.drawn = reason.empty();
  result.reason = reason;
  result.cutShort = canvas.Full();
  result.rows = canvas.Rows();
  result.blinkBit = canvas.Bit();
  return result;
}
