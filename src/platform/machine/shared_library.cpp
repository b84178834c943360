#include "platform/machine/shared_library.h"

#include <dlfcn.h>

#include <atomic>

namespace {

void* OpenWithDynamicLoader(const char* soname, std::string& error) {
  // Every function is bound now: a library too old for one of them is
  // refused here, not when the function is first called.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    error = why != nullptr ? why : std::string(soname) + ": cannot be loaded";
  }
  return handle;
}

std::atomic<LibraryOpener> gOpener{OpenWithDynamicLoader};

}  // namespace

LibraryOpener SetLibraryOpener(LibraryOpener opener) {
  return gOpener.exchange(opener != nullptr ? opener : OpenWithDynamicLoader);
}

bool SharedLibrary::Load() {
  std::call_once(once_, [this] {
    handle_ = gOpener.load()(soname_, error_);
    if (handle_ == nullptr && error_.empty()) error_ = std::string(soname_) + ": cannot be loaded";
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
