/*
 * Copies a window's pixels from the X server into a top-down array of colours. Each stage that
 * fails sets the error and returns before the shot is touched.
 */
#include "window_grab.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

bool GrabWindow(SDL_Window* window, WindowShot& shot, std::string& error) {
  SDL_SysWMinfo info;
  // SDL reads the version from the struct, so it must be filled in before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    error = "the window is not an X11 window";
    return false;
  }
  Display* display = info.info.x11.display;
  const ::Window handle = info.info.x11.window;
  // Waits until the server has handled the drawing requests already sent, so the image includes
  // them.
  XSync(display, False);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, handle, &attributes)) {
    error = "the window's attributes cannot be read";
    return false;
  }
  XImage* image = XGetImage(display, handle, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    error = "the server gives no image of the window";
    return false;
  }
  shot.width = attributes.width;
  shot.height = attributes.height;
  shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // Expects eight bits a channel with red at bit 16: 0x336699 becomes 0x33, 0x66, 0x99.
      shot.pixels[static_cast<std::size_t>(y) * shot.width + x] =
          Rgb{static_cast<std::uint8_t>((pixel & image->red_mask) >> 16),
              static_cast<std::uint8_t>((pixel & image->green_mask) >> 8),
              static_cast<std::uint8_t>(pixel & image->blue_mask)};
    }
  }
  XDestroyImage(image);
  return true;
}
