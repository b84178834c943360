/*
 * Puts a regular file, a named pipe, a link to a device and a directory into a scratch directory
 * of each test's own, then opens them by name through OpenForReading. A table pairs each name and
 * FileKind with the expected error or, where the open succeeds, with the descriptor's flags. The
 * error codes are then checked as the text a user reads.
 */
#include "platform/machine/open_for_reading.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class OpenForReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the pattern must be a writable string, and dir_ is
    // taken from it only afterwards.
    std::string pattern = (fs::path(testing::TempDir()) / "ansiscope_open_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "art.ans") << "art";
    // A named pipe without a writer: a plain open for reading waits for one.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.ans").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir_ / "null.ans");
    fs::create_directory(dir_ / "folder.ans");
  }
  void TearDown() override {
    // The overload with an error code does not throw when removal fails.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(OpenForReadingTest, WhatOpensAndHow) {
  struct Case {
    const char* name;
    FileKind kind;
    int error;         // 0: it opens
    bool nonBlocking;  // how the descriptor reads
  };
  // With FileKind::Any the pipe must open at once and stay non-blocking, while art.ans under the
  // same kind ends up blocking.
  const Case cases[] = {
      {"art.ans", FileKind::Regular, 0, false},
      {"art.ans", FileKind::Any, 0, false},
      {"pipe.ans", FileKind::Regular, kNotRegularFile, false},
      {"pipe.ans", FileKind::Any, 0, true},
      {"null.ans", FileKind::Regular, kNotRegularFile, false},
      {"null.ans", FileKind::Any, 0, true},
      {"folder.ans", FileKind::Regular, EISDIR, false},
      {"gone.ans", FileKind::Regular, ENOENT, false},
      {"gone.ans", FileKind::Any, ENOENT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.kind == FileKind::Regular ? " as a regular file" : " as anything"));
    // A value that no row expects, so a successful open must itself set the error to 0.
    int error = 12345;
    const int fd = OpenForReading(Path(c.name), c.kind, error);
    EXPECT_EQ(error, c.error);
    if (c.error != 0) {
      EXPECT_EQ(fd, -1);
      continue;
    }
    ASSERT_GE(fd, 0);
    const int flags = ::fcntl(fd, F_GETFL);
    EXPECT_EQ((flags & O_ACCMODE), O_RDONLY);
    EXPECT_EQ((flags & O_NONBLOCK) != 0, c.nonBlocking);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "a child program never inherits it";
    ::close(fd);
  }
}

TEST_F(OpenForReadingTest, ReasonsReadAsTheMessageShowsThem) {
  EXPECT_EQ(OpenErrorText(kNotRegularFile), "not a regular file");
  EXPECT_EQ(OpenErrorText(ENOENT), "No such file or directory");
  EXPECT_EQ(OpenErrorText(EISDIR), "Is a directory");
}

}  // namespace
