// A library from outside that only some paths of the program use (the
// sound, the window, the module player, the child's terminal) is not linked:
// the dynamic linker would load it, and everything it needs in turn, at every
// start, also for `--version`. It is loaded by its soname when it is first
// needed instead, and its functions looked up by name. A library that cannot
// be loaded says why, in the dynamic loader's words, which name it.
#pragma once

#include <mutex>
#include <string>

// How a library is opened: by the dynamic loader, or by a stand-in that a
// test puts in its place, before the library is first loaded, to see what
// the program does where a library cannot be had. An opener gives the
// library's handle for dlsym, or null with the reason, which names the
// library, in `error`.
using LibraryOpener = void* (*)(const char* soname, std::string& error);
// Puts `opener` in the dynamic loader's place (null: the dynamic loader
// again) and gives back the one it replaced.
LibraryOpener SetLibraryOpener(LibraryOpener opener);

class SharedLibrary {
 public:
  explicit SharedLibrary(const char* soname) : soname_(soname) {}
  // The library stays loaded to the end of the process: its threads and
  // callbacks may run until then.
  ~SharedLibrary() = default;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Loads the library the first time; every later call gives the first
  // answer. False, with the reason in error(), when it cannot be loaded.
  // Any thread may call it.
  bool Load();
  // Sets `function` to the library's function `name` once Load has
  // succeeded; false, with the reason in error(), when there is none.
  template <typename Function>
  bool Find(const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(Symbol(name));
    return function != nullptr;
  }
  const char* soname() const { return soname_; }
  // Why the library or a function of it could not be had; "" when it could.
  const std::string& error() const { return error_; }

 private:
  void* Symbol(const char* name);

  const char* soname_;
  std::once_flag once_;
  void* handle_ = nullptr;
  std::string error_;
};
