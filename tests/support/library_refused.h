// The libraries that the program loads when it first needs them (platform/
// machine/shared_library.h), refused as if they were not installed, to see
// the answer where each is needed.
//
// A library, once loaded, stays loaded for the process, and any test before
// may have loaded it: such a test runs its body in a process of its own, the
// test program started anew for that one test (GoogleTest's "threadsafe"
// way of running a death test), where nothing has been loaded yet. The body
// writes what it saw on stderr and ends with exit code 0; the test matches
// what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/machine/shared_library.h"

namespace library_refused {
// The dynamic loader, and the part of a soname that is refused (null: all).
inline LibraryOpener gLoader = nullptr;
inline const char* gRefused = nullptr;
}  // namespace library_refused

// The dynamic loader's answer for a library that is not there, for the
// libraries refused; the others are loaded.
inline void* RefuseLibrary(const char* soname, std::string& error) {
  using namespace library_refused;
  if (gRefused != nullptr && std::strstr(soname, gRefused) == nullptr && gLoader != nullptr) {
    return gLoader(soname, error);
  }
  error = std::string(soname) + ": cannot open shared object file: No such file or directory";
  return nullptr;
}

// Runs `body` in a fresh process of the test program with the libraries
// whose soname holds `refused` refused (null: every library), and expects
// it to end with code 0 having written `seen` (a regular expression) on
// stderr.
inline void ExpectWithoutLibraries(const std::function<void()>& body, const char* seen,
                                   const char* refused = nullptr) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        library_refused::gRefused = refused;
        library_refused::gLoader = SetLibraryOpener(RefuseLibrary);
        body();
        std::fflush(stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), seen);
}
