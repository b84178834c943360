// The screen as the window shows it: a 640 x 400 picture of palette
// indices painted cell by cell with the VGA fonts, the blink in its phase,
// the cursor as the VGA drew it and the mouse driver's text pointer. Each
// frame is compared with what the picture holds and only the cells that
// differ are painted again; the caller hears which rectangles changed, so
// that it copies and presents only those. No I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/fonts/cell_painter.h"
#include "platform/fonts/vga_font.h"
#include "platform/machine/host.h"
#include "platform/window/window_layout.h"

// Half a cycle of the cursor's blink: the VGA blinks it twice as fast as
// blinking characters.
inline constexpr Milliseconds kCursorBlinkHalfPeriod{133};

struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;  // picture pixels
};

// The scan lines (0 at the cell's top) of the cursor for the cursor shape
// `start` to `end` in lines of the PC's 8-line cell, in a font `height`
// lines high; false when it shows none. A 16-line font doubles the lines
// and keeps the cell's top and bottom line free, as the VGA's cursor
// emulation turns the normal 6 to 7 into 13 to 14.
bool CursorLines(int start, int end, int height, int& top, int& bottom);

class WindowPicture {
 public:
  static constexpr std::size_t kStride = kWindowPictureWidth / 2;  // two pixels a byte

  WindowPicture(const CellFont& font16, const CellFont& font8);

  // Brings the picture to `frame`, with blinking characters in their
  // shown (`blinkShown`) or hidden phase and the cursor lit or dark, and
  // appends the rectangles that changed. A change of mode or of the
  // palette (colour or grey) repaints the whole picture.
  void Update(const Frame& frame, bool blinkShown, bool cursorLit, std::vector<PictureRect>& changed);
  // Forgets what the picture shows: the next update paints it all.
  void Invalidate() { valid_ = false; }

  // The palette index of a pixel, and the packed rows themselves.
  int IndexAt(int x, int y) const {
    const std::uint8_t pair = pixels_[static_cast<std::size_t>(y) * kStride + static_cast<std::size_t>(x / 2)];
    return x % 2 == 0 ? pair >> 4 : pair & 0x0F;
  }
  const std::uint8_t* Pixels() const { return pixels_.data(); }
  // Whether the screen shows greys (the monochrome modes).
  bool Mono() const { return mono_; }

 private:
  struct Shown {
    std::uint8_t code = 0, attribute = 0;
    bool bright = false;
    std::int8_t cursorTop = -1, cursorBottom = -1;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  void Paint(int column, int row, const Shown& cell, const CellFont& font, bool wide);

  const CellFont& font16_;
  const CellFont& font8_;
  std::vector<std::uint8_t> pixels_;
  std::vector<Shown> shown_;
  bool valid_ = false;
  int columns_ = 0, rows_ = 0;
  bool font8x8_ = false, mono_ = false;
};

// Copies a rectangle of the picture into window pixels at the layout's
// scale and stretch: `canvas` holds 32-bit pixels, `pitch` of them a row,
// the picture's top-left at the layout's left and top; `palette` gives the
// window's pixel value of each index. Returns the window rectangle drawn.
PictureRect DrawScaled(const WindowPicture& picture, const WindowLayout& layout, const std::uint32_t palette[16],
                       const PictureRect& rect, std::uint32_t* canvas, int pitch);
