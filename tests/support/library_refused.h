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
#include <functional>
#include <string>

#include "platform/machine/shared_library.h"

// The dynamic loader's answer for a library that is not there.
inline void* RefuseLibrary(const char* soname, std::string& error) {
  error = std::string(soname) + ": cannot open shared object file: No such file or directory";
  return nullptr;
}

// Runs `body` in a fresh process of the test program with every library
// refused, and expects it to end with code 0 having written `seen` (a
// regular expression) on stderr.
inline void ExpectWithoutLibraries(const std::function<void()>& body, const char* seen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetLibraryOpener(RefuseLibrary);
        body();
        std::fflush(stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), seen);
}
