#include "platform/window/window_layout.h"

#include <algorithm>

int FittingScale(int width, int height, bool stretch) {
  int scale = 1;
  while (true) {
    WindowLayout next;
    next.scale = scale + 1;
    next.stretch = stretch;
    if (next.Width() > width || next.Height() > height) return scale;
    ++scale;
  }
}

WindowLayout LayoutIn(int width, int height, bool stretch) {
  WindowLayout layout;
  layout.stretch = stretch;
  layout.scale = FittingScale(width, height, stretch);
  // A window smaller than the picture at 1x shows its top-left part.
  layout.left = std::max(0, (width - layout.Width()) / 2);
  layout.top = std::max(0, (height - layout.Height()) / 2);
  return layout;
}

void DriverPixelAt(const WindowLayout& layout, int windowX, int windowY, int& x, int& y) {
  const int pictureX = std::clamp(windowX - layout.left, 0, layout.Width() - 1) / layout.scale;
  const int pictureY = layout.PictureRow(std::clamp(windowY - layout.top, 0, layout.Height() - 1));
  // The driver's space has half the picture's lines: 8 of them a cell of
  // the 25-row modes, whose cells are 16 lines high.
  x = pictureX * 640 / kWindowPictureWidth;
  y = pictureY * 200 / kWindowPictureHeight;
}
