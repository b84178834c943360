#include "platform/machine/shared_library.h"

#include <dlfcn.h>

bool SharedLibrary::Load() {
  std::call_once(once_, [this] {
    // Every function is bound now: a library too old for one of them is
    // refused here, not when the function is first called.
    handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      const char* why = ::dlerror();
      error_ = why != nullptr ? why : std::string(soname_) + ": cannot be loaded";
    }
  });
  return handle_ != nullptr;
}

void* SharedLibrary::Symbol(const char* name) {
  if (handle_ == nullptr) return nullptr;
  ::dlerror();
  void* symbol = ::dlsym(handle_, name);
  if (symbol == nullptr) {
    const char* why = ::dlerror();
    error_ = why != nullptr ? why : std::string(soname_) + ": no function " + name;
  }
  return symbol;
}
