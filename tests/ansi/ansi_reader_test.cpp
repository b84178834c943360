#include "ansi/ansi_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "ansi_run.h"
#include "platform/machine/open_for_reading.h"

namespace {

using namespace std::string_literals;

// The stream as the interpreter sees it: line by line until its end.
std::vector<std::string> ReadLines(AnsiReader& file) {
  std::vector<std::string> lines;
  while (!file.AtEnd()) {
    std::string line;
    std::uint8_t c;
    while (file.ReadChar(c)) line.push_back(static_cast<char>(c));
    EXPECT_TRUE(file.AtLineEnd());
    lines.push_back(line);
    file.SkipLineEnd();
    if (lines.size() > 1000000) break;  // a reader that stopped moving on
  }
  return lines;
}

struct LineCase {
  std::string bytes;
  std::vector<std::string> lines;
  bool unix;
};

const std::vector<LineCase> kLineCases = {
    {""s, {}, true},
    {"a"s, {"a"}, true},
    {"a\r"s, {"a"}, false},
    {"a\r\n"s, {"a"}, false},
    {"a\rb\r\nc"s, {"a", "b", "c"}, false},
    {"a\r\r\nb"s, {"a", "", "b"}, false},
    // With a CR in the file an LF is an ordinary character wherever it is.
    {"a\n\rb"s, {"a\n", "b"}, false},
    {"a\r\n\nb"s, {"a", "\nb"}, false},
    {"a\rb\n"s, {"a", "b\n"}, false},
    {"long\nlines\nthen\na\rreturn"s, {"long\nlines\nthen\na", "return"}, false},
    // Without one every LF ends a line.
    {"a\nb"s, {"a", "b"}, true},
    {"a\n\nb\n"s, {"a", "", "b"}, true},
    {"long\nlines\nwithout\nany\nreturn"s, {"long", "lines", "without", "any", "return"}, true},
    // Ctrl-Z ends the file, and a CR after it does not count.
    {"a\x1a"s, {"a"}, true},
    {"\x1a" "abc\r\n"s, {}, true},
    {"a\nb\x1a\r\nc"s, {"a", "b"}, true},
    {"a\r\x1a\r\nb"s, {"a"}, false},
    {"ab\x1a" "cd\rxy"s, {"ab"}, true},
    // Every other byte is a character, NUL and 255 too.
    {"\0\xff\x1b\t\r"s, {"\0\xff\x1b\t"s}, false},
};

TEST(AnsiReaderTest, LinesFromMemory) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    AnsiReader file;
    file.OpenMemory(c.bytes);
    EXPECT_EQ(file.UnixLineEnds(), c.unix);
    EXPECT_EQ(ReadLines(file), c.lines);
    EXPECT_FALSE(file.ReadFailed());
  }
}

// Small buffers put a buffer boundary between every pair of bytes, inside
// CR LF pairs and in front of a Ctrl-Z, and make the line-end scan read on
// past its first buffer.
TEST(AnsiReaderTest, LinesFromDiskThroughAnyBufferSize) {
  for (const LineCase& c : kLineCases) {
    TempFile disk(c.bytes);
    ASSERT_FALSE(disk.Path().empty());
    for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, AnsiReader::kBufferSize}) {
      SCOPED_TRACE(testing::PrintToString(c.bytes) + " buffer " + std::to_string(size));
      AnsiReader file(size);
      ASSERT_TRUE(file.Open(disk.Path()));
      EXPECT_EQ(file.UnixLineEnds(), c.unix);
      EXPECT_EQ(ReadLines(file), c.lines);
      EXPECT_FALSE(file.ReadFailed());
    }
  }
}

TEST(AnsiReaderTest, ReadingStopsAtLineEndWithoutMoving) {
  AnsiReader file;
  file.OpenMemory("ab\r\ncd");
  std::uint8_t c = 0;
  ASSERT_TRUE(file.ReadChar(c));
  EXPECT_EQ(c, 'a');
  ASSERT_TRUE(file.ReadChar(c));
  EXPECT_FALSE(file.ReadChar(c));
  EXPECT_FALSE(file.ReadChar(c));
  EXPECT_TRUE(file.AtLineEnd());
  EXPECT_FALSE(file.AtEnd());
  file.SkipLineEnd();
  ASSERT_TRUE(file.ReadChar(c));
  EXPECT_EQ(c, 'c');
}

TEST(AnsiReaderTest, SkipLineEndSkipsTheRestOfTheLine) {
  AnsiReader file;
  file.OpenMemory("abc\r\nd\x1a" "e\rf");
  std::uint8_t c = 0;
  ASSERT_TRUE(file.ReadChar(c));
  file.SkipLineEnd();
  ASSERT_TRUE(file.ReadChar(c));
  EXPECT_EQ(c, 'd');
  file.SkipLineEnd();  // stops in front of the Ctrl-Z
  EXPECT_TRUE(file.AtEnd());
  file.SkipLineEnd();
  EXPECT_TRUE(file.AtEnd());
  EXPECT_FALSE(file.ReadChar(c));
}

// The line-end scan reads on to the first CR, far past the first buffer,
// and then reads the file again from its start.
TEST(AnsiReaderTest, LineEndsDecidedBeyondTheFirstBuffer) {
  std::string unixText;
  while (unixText.size() < 3 * AnsiReader::kBufferSize) unixText += "0123456789abcdef\n";
  for (bool withReturn : {false, true}) {
    SCOPED_TRACE(withReturn ? "CR at the end" : "no CR");
    const std::string bytes = withReturn ? unixText + "\r" : unixText;
    TempFile disk(bytes);
    AnsiReader file;
    ASSERT_TRUE(file.Open(disk.Path()));
    EXPECT_EQ(file.UnixLineEnds(), !withReturn);
    const std::vector<std::string> lines = ReadLines(file);
    if (withReturn) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], unixText);
    } else {
      ASSERT_EQ(lines.size(), unixText.size() / 17);
      EXPECT_EQ(lines.front(), "0123456789abcdef");
      EXPECT_EQ(lines.back(), "0123456789abcdef");
    }
  }
}

int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
  }
  return count;
}

// A listed name that stands for something else when the display opens it:
// nothing of it is read as art, and the open never waits.
TEST(AnsiReaderTest, OnlyRegularFilesOpen) {
  const std::string dir = testing::TempDir() + "/ansiscope-reader-kinds-" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(std::filesystem::create_directory(dir));
  // A pipe that holds a picture and whose writer has gone: it would read to
  // its end at once.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string piped = "PIPED ART\r\n";
  ASSERT_EQ(::write(ends[1], piped.data(), piped.size()), static_cast<ssize_t>(piped.size()));
  ::close(ends[1]);
  std::filesystem::create_symlink("/dev/null", dir + "/null.ans");
  std::filesystem::create_directory(dir + "/folder.ans");
  struct Case {
    const char* what;
    std::string path;
    int error;
  };
  const Case cases[] = {
      {"a pipe", "/dev/fd/" + std::to_string(ends[0]), kNotRegularFile},
      {"a device that never ends", "/dev/zero", kNotRegularFile},
      {"a link to a device", dir + "/null.ans", kNotRegularFile},
      {"a directory", dir + "/folder.ans", EISDIR},
      {"a missing file", dir + "/gone.ans", ENOENT},
  };
  const int before = OpenDescriptors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnsiReader file;
    EXPECT_FALSE(file.Open(c.path));
    EXPECT_EQ(file.OpenError(), c.error);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.AtEnd());
    EXPECT_FALSE(file.ReadFailed());
    EXPECT_EQ(OpenDescriptors(), before);
  }
  ::close(ends[0]);
  std::filesystem::remove_all(dir);

  TempFile disk("art\r\n");
  AnsiReader file;
  ASSERT_TRUE(file.Open(disk.Path()));
  EXPECT_EQ(file.OpenError(), 0);
  std::uint8_t c = 0;
  ASSERT_TRUE(file.ReadChar(c));
  EXPECT_EQ(c, 'a');
}

// The process's own memory is a regular file whose first page cannot be
// read: the stream reads as ended.
TEST(AnsiReaderTest, ReadErrorEndsTheStream) {
  AnsiReader file;
  ASSERT_TRUE(file.Open("/proc/self/mem"));
  EXPECT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.ReadFailed());
  EXPECT_EQ(file.ReadError(), EIO);
  EXPECT_TRUE(file.AtEnd());
  EXPECT_TRUE(file.AtLineEnd());
  std::uint8_t c;
  EXPECT_FALSE(file.ReadChar(c));
  file.Close();
  EXPECT_FALSE(file.ReadFailed());
}

TEST(AnsiReaderTest, FileIsClosedOnCloseReopenAndDestruction) {
  TempFile disk("abc\r\n");
  const int before = OpenDescriptors();
  {
    AnsiReader file;
    ASSERT_TRUE(file.Open(disk.Path()));
    ASSERT_TRUE(file.Open(disk.Path()));  // the first one is closed
    EXPECT_EQ(OpenDescriptors(), before + 1);
  }
  EXPECT_EQ(OpenDescriptors(), before);
  AnsiReader file;
  ASSERT_TRUE(file.Open(disk.Path()));
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_TRUE(file.AtEnd());
}

}  // namespace
