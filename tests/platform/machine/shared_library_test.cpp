// A library loaded when it is first needed: what it answers when it is
// there, when it is missing and when a function of it is.
#include "platform/machine/shared_library.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "support/library_refused.h"

namespace {

TEST(SharedLibrary, AMissingLibraryIsRefusedByName) {
  SharedLibrary library("libansiscope-no-such-library.so.7");
  EXPECT_FALSE(library.Load());
  EXPECT_NE(library.error().find("libansiscope-no-such-library.so.7"), std::string::npos) << library.error();
  // The answer stays the first one.
  EXPECT_FALSE(library.Load());
  std::size_t (*length)(const char*) = nullptr;
  EXPECT_FALSE(library.Find("strlen", length));
  EXPECT_EQ(length, nullptr);
}

TEST(SharedLibrary, FindsItsFunctionsAndNamesAMissingOne) {
  SharedLibrary library("libc.so.6");
  ASSERT_TRUE(library.Load()) << library.error();
  EXPECT_EQ(library.error(), "");
  std::size_t (*length)(const char*) = nullptr;
  ASSERT_TRUE(library.Find("strlen", length));
  EXPECT_EQ(length("lazy"), 4u);
  void (*none)() = nullptr;
  EXPECT_FALSE(library.Find("ansiscope_no_such_function", none));
  EXPECT_EQ(none, nullptr);
  EXPECT_NE(library.error().find("ansiscope_no_such_function"), std::string::npos) << library.error();
}

TEST(SharedLibrary, AStandInOpenerTakesTheDynamicLoadersPlaceUntilPutBack) {
  const LibraryOpener before = SetLibraryOpener(RefuseLibrary);
  SharedLibrary refused("libc.so.6");
  EXPECT_FALSE(refused.Load());
  EXPECT_EQ(refused.error(), "libc.so.6: cannot open shared object file: No such file or directory");
  EXPECT_EQ(SetLibraryOpener(before), RefuseLibrary);
  SharedLibrary loaded("libc.so.6");
  EXPECT_TRUE(loaded.Load()) << loaded.error();
}

}  // namespace
