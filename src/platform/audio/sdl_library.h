// SDL2, loaded when the sound or the window first needs it (platform/
// machine/shared_library.h): the terminal program opens the sound after its
// first frame is on the screen, the window host at once. Its functions as
// the audio output and the window host call them, each under its name
// without the SDL_ in front; the window's are loaded with the sound's.
#pragma once

#include <SDL2/SDL.h>

#include <string>

// SDL_syswm.h brings the display's own headers (X11's macros) along: it
// is left to the one file that asks the window for its display connection.
struct SDL_SysWMinfo;

struct SdlLibrary {
  // The sound's.
  decltype(&SDL_AudioInit) AudioInit;
  decltype(&SDL_AudioQuit) AudioQuit;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
  decltype(&SDL_LockAudioDevice) LockAudioDevice;
  decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice;
  decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_TLSCleanup) TLSCleanup;
  decltype(&SDL_GetError) GetError;
  // The window's.
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
  decltype(&SDL_CreateWindow) CreateWindow;
  decltype(&SDL_DestroyWindow) DestroyWindow;
  decltype(&SDL_GetWindowSurface) GetWindowSurface;
  decltype(&SDL_GetWindowSize) GetWindowSize;
  decltype(&SDL_SetWindowSize) SetWindowSize;
  decltype(&SDL_SetWindowMinimumSize) SetWindowMinimumSize;
  decltype(&SDL_SetWindowFullscreen) SetWindowFullscreen;
  decltype(&SDL_GetWindowDisplayIndex) GetWindowDisplayIndex;
  decltype(&SDL_GetCurrentDisplayMode) GetCurrentDisplayMode;
  decltype(&SDL_GetDisplayBounds) GetDisplayBounds;
  decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
  decltype(&SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects;
  decltype(&SDL_LockSurface) LockSurface;
  decltype(&SDL_UnlockSurface) UnlockSurface;
  decltype(&SDL_FillRect) FillRect;
  decltype(&SDL_MapRGB) MapRGB;
  decltype(&SDL_PollEvent) PollEvent;
  decltype(&SDL_PeepEvents) PeepEvents;
  decltype(&SDL_PumpEvents) PumpEvents;
  decltype(&SDL_ShowCursor) ShowCursor;
  decltype(&SDL_StartTextInput) StartTextInput;
  decltype(&SDL_StopTextInput) StopTextInput;
  SDL_bool (*GetWindowWMInfo)(SDL_Window* window, SDL_SysWMinfo* info);
};

// The library with all of its functions, loaded on the first call (from any
// thread); null when it cannot be loaded, with the reason (naming the
// library) in SdlLibraryError.
const SdlLibrary* Sdl();
const std::string& SdlLibraryError();
