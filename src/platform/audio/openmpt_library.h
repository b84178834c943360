// libopenmpt, loaded when the first module is probed (platform/machine/
// shared_library.h): its functions as the module player calls them, each
// under its name without the openmpt_ in front.
#pragma once

#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>

#include <string>

struct OpenmptLibrary {
  decltype(&openmpt_probe_file_header) probe_file_header;
  decltype(&openmpt_module_ext_create_from_memory) module_ext_create_from_memory;
  decltype(&openmpt_module_ext_destroy) module_ext_destroy;
  decltype(&openmpt_module_ext_get_module) module_ext_get_module;
  decltype(&openmpt_module_ext_get_interface) module_ext_get_interface;
  decltype(&openmpt_module_set_repeat_count) module_set_repeat_count;
  decltype(&openmpt_module_get_num_channels) module_get_num_channels;
  decltype(&openmpt_module_read_interleaved_float_stereo) module_read_interleaved_float_stereo;
};

// The library with all of its functions, loaded on the first call; null
// when it cannot be loaded, with the reason (naming the library) in
// OpenmptLibraryError.
const OpenmptLibrary* Openmpt();
const std::string& OpenmptLibraryError();
