/*
 * Looks up libopenmpt's functions at run time and hands them out as one table, whole or not at
 * all: Openmpt() runs Load() once and keeps its answer, failure included, while
 * OpenmptLibraryError() reads the same library object that Load() used.
 */
#include "platform/audio/openmpt_library.h"

#include "platform/machine/shared_library.h"

namespace {

SharedLibrary& Library() {
  static SharedLibrary library(ANSISCOPE_LIBOPENMPT_SONAME);
  return library;
}

const OpenmptLibrary* Load() {
  static OpenmptLibrary calls;
  SharedLibrary& library = Library();
  // The chain stops at the first step that fails, so later names are not even looked up; the
  // half-filled table then stays in here and callers get null.
  const bool found = library.Load() && library.Find("openmpt_probe_file_header", calls.probe_file_header) &&
                     library.Find("openmpt_module_ext_create_from_memory", calls.module_ext_create_from_memory) &&
                     library.Find("openmpt_module_ext_destroy", calls.module_ext_destroy) &&
                     library.Find("openmpt_module_ext_get_module", calls.module_ext_get_module) &&
                     library.Find("openmpt_module_ext_get_interface", calls.module_ext_get_interface) &&
                     library.Find("openmpt_module_set_repeat_count", calls.module_set_repeat_count) &&
                     library.Find("openmpt_module_get_num_channels", calls.module_get_num_channels) &&
                     library.Find("openmpt_module_read_interleaved_float_stereo",
                                  calls.module_read_interleaved_float_stereo);
  return found ? &calls : nullptr;
}

}  // namespace

const OpenmptLibrary* Openmpt() {
  static const OpenmptLibrary* const calls = Load();
  return calls;
}

const std::string& OpenmptLibraryError() { return Library().error(); }
