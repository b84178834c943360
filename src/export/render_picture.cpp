#include "export/render_picture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"
#include "ansi/ansi_step.h"
#include "ansi/capture.h"
#include "platform/sauce/sauce.h"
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

// The 40-column modes draw each cell twice as wide; a canvas of 40
// columns in an 80-column mode does not.
bool WideCells(const TextMode& mode) { return TextModeFor(mode.number).columns == 40; }

// The PNG being made, a row of cells at a time: from the rows that scroll
// off the top while the file plays (a tall picture), then from the screen.
class Canvas {
 public:
  Canvas(const PictureFonts& fonts, PngWriter& png, int fd) : fonts_(fonts), png_(png), fd_(fd) {}

  // One row of cells of a screen in `mode`.
  void AddRow(const std::uint8_t* cells, const TextMode& mode) {
    if (error_ != 0) return;
    if (rows_ == kMostPictureRows) {
      full_ = true;
      return;
    }
    const std::size_t stride = PngWriter::LineBytes(width_);
    if (!begun_) {
      begun_ = true;
      lines_.assign(kTallestGlyph * stride, 0);
      error_ = png_.Begin(fd_, width_, PaletteFor(mode));
      if (error_ != 0) return;
    }
    const CellFont& font = mode.font8x8 ? fonts_.font8 : fonts_.font16;
    const bool wide = WideCells(mode);
    const std::size_t rowBytes = PaintedLineBytes(mode.columns, wide);
    if (rowBytes == stride - 1) {
      PaintCellRow(font, cells, mode.columns, wide, bit_, lines_.data() + 1, stride);
    } else {
      // A row of another width, from a mode the file switched to: drawn
      // from the left edge, cut at the right one or followed by black.
      other_.resize(kTallestGlyph * rowBytes);
      PaintCellRow(font, cells, mode.columns, wide, bit_, other_.data(), rowBytes);
      for (int y = 0; y < font.height; ++y) {
        std::uint8_t* line = lines_.data() + 1 + y * stride;
        std::memset(line, 0, stride - 1);
        std::memcpy(line, other_.data() + y * rowBytes, std::min(rowBytes, stride - 1));
      }
    }
    error_ = png_.WriteLines(lines_.data(), font.height);
    ++rows_;
  }

  // Decided before the first row is painted: the picture's width in pixels.
  void SetWidth(int pixels) { width_ = pixels; }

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
  int width_ = kPictureWidth;
  std::vector<std::uint8_t> lines_;
  std::vector<std::uint8_t> other_;  // a row of another width, painted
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

// The width the record gives character art, however wide; 80 when it
// gives none.
int RecordWidth(const std::optional<SauceRecord>& record) {
  if (!record || record->dataType != SauceDataType::Character) return 80;
  const int columns = record->Columns();
  return columns == 0 ? 80 : columns;
}

// The columns of the canvas for art with `record`.
int RecordColumns(const std::optional<SauceRecord>& record) { return std::min(RecordWidth(record), kMostColumns); }

// The 80-column modes of the console as wide as a canvas while a file
// plays on it, and as the PC's again after.
class CanvasColumnsSet {
 public:
  explicit CanvasColumnsSet(int columns) { SetCanvasColumns(columns); }
  ~CanvasColumnsSet() { SetCanvasColumns(80); }
  CanvasColumnsSet(const CanvasColumnsSet&) = delete;
  CanvasColumnsSet& operator=(const CanvasColumnsSet&) = delete;
};

// Plays the ANSI file onto the screen. "" when it was read to its end (or
// to where a full tall canvas stopped it), otherwise the reason.
std::string PlayFile(const PictureRequest& request, Canvas& canvas, PictureResult& result) {
  AnsiReader file;
  if (!file.Open(request.input)) return "cannot open it: " + OpenErrorText(file.OpenError());
  if (file.Sauce() && file.Sauce()->IceColours()) canvas.SetBlinkBit(BlinkBit::BrightBackground);
  if (file.AtEnd() && !file.ReadFailed()) return "it is empty: there is nothing to draw";
  // Art made for another width than the PC's gets a canvas of its width,
  // in the rows of the mode; a 40-column mode stays the PC's screen.
  int columns = 80;
  if (!WideCells(TextModeFor(request.mode))) {
    columns = request.columns != 0 ? request.columns : RecordColumns(file.Sauce());
    result.narrowed = request.columns == 0 && RecordWidth(file.Sauce()) > kMostColumns;
  }
  const CanvasColumnsSet canvasColumns(columns);
  if (columns != 80) SetTextMode(request.mode);
  result.columns = columns;
  canvas.SetWidth(8 * columns);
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
    reason = capture ? PutCapture(request.input) : PlayFile(request, canvas, result);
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
