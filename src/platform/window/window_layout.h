// Where the screen's picture stands in the window. Every text mode is 640 x
// 400 pixels (80 cells of 8 x 16 or 8 x 8 pixels, or 40 cells drawn twice as
// wide); the window shows it at a whole-number scale, and by default with
// every row stretched by 6/5 so that the picture fills 4:3, as the PC's
// monitor showed its 400 lines, or with square pixels. A window larger
// than the picture shows it in its middle on black. Pure arithmetic.
#pragma once

inline constexpr int kWindowPictureWidth = 640;
inline constexpr int kWindowPictureHeight = 400;

struct WindowLayout {
  int scale = 1;
  bool stretch = true;  // rows stretched by 6/5
  int left = 0, top = 0;  // window pixels beside and above the picture

  int Width() const { return kWindowPictureWidth * scale; }
  int Height() const { return ScaledRow(kWindowPictureHeight); }
  // The first window row (from the picture's top) of picture row y; rows
  // y to y + 1 take ScaledRow(y + 1) - ScaledRow(y) window rows.
  int ScaledRow(int y) const { return stretch ? (y * 6 * scale + 4) / 5 : y * scale; }
  // The picture row that window row r (from the picture's top) shows.
  int PictureRow(int r) const { return stretch ? 5 * r / (6 * scale) : r / scale; }
};

// The largest whole scale, at least 1, at which the picture fits in a
// space of `width` x `height` window pixels.
int FittingScale(int width, int height, bool stretch);

// The picture at the fitting scale in the middle of a window of that size.
WindowLayout LayoutIn(int width, int height, bool stretch);

// The mouse driver's pixel (640 x 200 space) under a window pixel; a point
// outside the picture counts as its nearest edge.
void DriverPixelAt(const WindowLayout& layout, int windowX, int windowY, int& x, int& y);
