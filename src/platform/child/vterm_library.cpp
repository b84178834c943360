/*
 * Finds libvterm's functions at run time and hands them out as one table of pointers. Vterm() runs
 * Load once and keeps its answer, a failure included, so later calls do not try again. Load and
 * VtermLibraryError share the one object in Library(), so the error read is that of this same
 * library.
 */
#include "platform/child/vterm_library.h"

#include "platform/machine/shared_library.h"

namespace {

SharedLibrary& Library() {
  static SharedLibrary library(ANSISCOPE_LIBVTERM_SONAME);
  return library;
}

const VtermLibrary* Load() {
  static VtermLibrary calls;
  SharedLibrary& library = Library();
  // The chain stops at the first function not found. One missing name makes the whole table
  // unavailable, so a caller tests the table's pointer and not each function.
  const bool found = library.Load() && library.Find("vterm_new", calls.create) &&
                     library.Find("vterm_free", calls.free) && library.Find("vterm_set_utf8", calls.set_utf8) &&
                     library.Find("vterm_set_size", calls.set_size) &&
                     library.Find("vterm_input_write", calls.input_write) &&
                     library.Find("vterm_output_read", calls.output_read) &&
                     library.Find("vterm_keyboard_key", calls.keyboard_key) &&
                     library.Find("vterm_obtain_screen", calls.obtain_screen) &&
                     library.Find("vterm_obtain_state", calls.obtain_state) &&
                     library.Find("vterm_screen_set_callbacks", calls.screen_set_callbacks) &&
                     library.Find("vterm_screen_enable_altscreen", calls.screen_enable_altscreen) &&
                     library.Find("vterm_screen_reset", calls.screen_reset) &&
                     library.Find("vterm_screen_get_cell", calls.screen_get_cell) &&
                     library.Find("vterm_state_get_cursorpos", calls.state_get_cursorpos) &&
                     library.Find("vterm_state_get_penattr", calls.state_get_penattr);
  return found ? &calls : nullptr;
}

}  // namespace

const VtermLibrary* Vterm() {
  static const VtermLibrary* const calls = Load();
  return calls;
}

const std::string& VtermLibraryError() { return Library().error(); }
