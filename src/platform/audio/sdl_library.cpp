/*
 * Opens the SDL2 shared library at run time and gathers the audio, window, surface, event and text
 * input functions into one table of pointers. The first call of Sdl() loads the library and looks
 * up each name; later calls return the stored result. One missing function makes the whole table
 * unavailable, so a caller tests a single pointer and not each function. The error text comes from
 * the same library object, so it is worth reading once Sdl() has given null.
 */
#include "platform/audio/sdl_library.h"

#include "platform/machine/shared_library.h"

namespace {

// Built on first use, so a call made while other files' globals are still being set up finds it
// ready. Load() and SdlLibraryError() must share this one object, or the error would not belong to
// the attempt that failed.
SharedLibrary& Library() {
  static SharedLibrary library(ANSISCOPE_SDL2_SONAME);
  return library;
}

const SdlLibrary* Load() {
  // Static because the pointer to it is handed out and kept after this function returns.
  static SdlLibrary calls;
  SharedLibrary& library = Library();
  // The library has to be loaded before any name is looked up, and && keeps that order. A function
  // added to the table needs its own line here, or its pointer is never filled in.
  const bool found = library.Load() &&
                     library.Find("SDL_AudioInit", calls.AudioInit) &&
                     library.Find("SDL_AudioQuit", calls.AudioQuit) &&
                     library.Find("SDL_CloseAudioDevice", calls.CloseAudioDevice) &&
                     library.Find("SDL_GetCurrentAudioDriver", calls.GetCurrentAudioDriver) &&
                     library.Find("SDL_LockAudioDevice", calls.LockAudioDevice) &&
                     library.Find("SDL_UnlockAudioDevice", calls.UnlockAudioDevice) &&
                     library.Find("SDL_LogSetOutputFunction", calls.LogSetOutputFunction) &&
                     library.Find("SDL_OpenAudioDevice", calls.OpenAudioDevice) &&
                     library.Find("SDL_PauseAudioDevice", calls.PauseAudioDevice) &&
                     library.Find("SDL_TLSCleanup", calls.TLSCleanup) &&
                     library.Find("SDL_GetError", calls.GetError) &&
                     library.Find("SDL_InitSubSystem", calls.InitSubSystem) &&
                     library.Find("SDL_QuitSubSystem", calls.QuitSubSystem) &&
                     library.Find("SDL_SetHint", calls.SetHint) &&
                     library.Find("SDL_GetCurrentVideoDriver", calls.GetCurrentVideoDriver) &&
                     library.Find("SDL_CreateWindow", calls.CreateWindow) &&
                     library.Find("SDL_DestroyWindow", calls.DestroyWindow) &&
                     library.Find("SDL_GetWindowSurface", calls.GetWindowSurface) &&
                     library.Find("SDL_GetWindowSize", calls.GetWindowSize) &&
                     library.Find("SDL_SetWindowSize", calls.SetWindowSize) &&
                     library.Find("SDL_SetWindowMinimumSize", calls.SetWindowMinimumSize) &&
                     library.Find("SDL_SetWindowFullscreen", calls.SetWindowFullscreen) &&
                     library.Find("SDL_GetWindowDisplayIndex", calls.GetWindowDisplayIndex) &&
                     library.Find("SDL_GetCurrentDisplayMode", calls.GetCurrentDisplayMode) &&
                     library.Find("SDL_GetDisplayBounds", calls.GetDisplayBounds) &&
                     library.Find("SDL_GetDisplayUsableBounds", calls.GetDisplayUsableBounds) &&
                     library.Find("SDL_UpdateWindowSurfaceRects", calls.UpdateWindowSurfaceRects) &&
                     library.Find("SDL_LockSurface", calls.LockSurface) &&
                     library.Find("SDL_UnlockSurface", calls.UnlockSurface) &&
                     library.Find("SDL_FillRect", calls.FillRect) &&
                     library.Find("SDL_MapRGB", calls.MapRGB) &&
                     library.Find("SDL_PollEvent", calls.PollEvent) &&
                     library.Find("SDL_PeepEvents", calls.PeepEvents) &&
                     library.Find("SDL_PumpEvents", calls.PumpEvents) &&
                     library.Find("SDL_ShowCursor", calls.ShowCursor) &&
                     library.Find("SDL_StartTextInput", calls.StartTextInput) &&
                     library.Find("SDL_StopTextInput", calls.StopTextInput) &&
                     library.Find("SDL_GetWindowWMInfo", calls.GetWindowWMInfo);
  return found ? &calls : nullptr;
}

}  // namespace

const SdlLibrary* Sdl() {
  // Initialised once even if several threads make the first call together: the others wait for it.
  // A null is kept as well, so a failed load is not tried again.
  static const SdlLibrary* const calls = Load();
  return calls;
}

const std::string& SdlLibraryError() { return Library().error(); }
