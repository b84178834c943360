/*
 * Asks SDL for the window's X11 connection, whose descriptor stays Xlib's to close.
 */
#include "platform/window/window_connection.h"

#include <SDL_syswm.h>

#include "platform/audio/sdl_library.h"

int DisplayConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL reads this version first and fails the query without it.
  SDL_VERSION(&info.version);
  if (Sdl()->GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    return ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
  return -1;
}
