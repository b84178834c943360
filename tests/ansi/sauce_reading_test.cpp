// The reader and a description record at the end of a file: the record is
// never read as art, and only a valid one ends the data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi/ansi_reader.h"
#include "ansi_run.h"
#include "support/sauce_bytes.h"

namespace {

using namespace std::string_literals;

std::vector<std::string> ReadLines(AnsiReader& file) {
  std::vector<std::string> lines;
  while (!file.AtEnd() && lines.size() < 100000) {
    std::string line;
    std::uint8_t c;
    while (file.ReadChar(c)) line.push_back(static_cast<char>(c));
    lines.push_back(line);
    file.SkipLineEnd();
  }
  return lines;
}

SauceFields Fields(std::uint8_t flags, std::vector<std::string> comments = {}, std::string title = "Harbour") {
  SauceFields f;
  f.flags = flags;
  f.comments = std::move(comments);
  f.title = std::move(title);
  return f;
}

std::string Untrusted() {
  SauceFields f = Fields(1);
  f.id = "SAUCY";
  return SauceBytes(f);
}

struct ReadingCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
  bool unix;
  bool hasRecord;
  bool ice;
};

std::vector<ReadingCase> Cases() {
  const std::string longArt = std::string(300, 'x') + "\r\n" + std::string(200, 'y');
  return {
      {"record without a Ctrl-Z", "art\r\n" + SauceBytes(Fields(0)), {"art"}, false, true, false},
      {"record after a Ctrl-Z", "art\r\n\x1a" + SauceBytes(Fields(1)), {"art"}, false, true, true},
      {"comments without a Ctrl-Z", "one\r\ntwo" + SauceBytes(Fields(1, {"a comment", "another"})),
       {"one", "two"}, false, true, true},
      {"a long picture", longArt + SauceBytes(Fields(0)), {std::string(300, 'x'), std::string(200, 'y')}, false,
       true, false},
      // A CR inside the record does not decide how the art's lines end.
      {"Unix lines before a record with a CR", "a\nb" + SauceBytes(Fields(0, {"line\rbreak"}, "cr\rin title")),
       {"a", "b"}, true, true, false},
      // A record that does not validate is not trusted: its bytes are
      // read as the file's own, as in any file.
      {"wrong id", "art\r\n" + Untrusted(), {"art", Untrusted()}, false, false, false},
  };
}

TEST(SauceReadingTest, TheRecordIsNeverReadAsArt) {
  for (const ReadingCase& c : Cases()) {
    {
      SCOPED_TRACE(std::string(c.name) + " from memory");
      AnsiReader file;
      file.OpenMemory(c.bytes);
      EXPECT_EQ(file.Sauce().has_value(), c.hasRecord);
      EXPECT_EQ(file.Sauce() && file.Sauce()->IceColours(), c.ice);
      EXPECT_EQ(file.UnixLineEnds(), c.unix);
      EXPECT_EQ(ReadLines(file), c.lines);
    }
    TempFile disk(c.bytes);
    ASSERT_FALSE(disk.Path().empty());
    for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}, AnsiReader::kBufferSize}) {
      SCOPED_TRACE(std::string(c.name) + " from disk, buffer " + std::to_string(size));
      AnsiReader file(size);
      ASSERT_TRUE(file.Open(disk.Path()));
      EXPECT_EQ(file.Sauce().has_value(), c.hasRecord);
      EXPECT_EQ(file.Sauce() && file.Sauce()->IceColours(), c.ice);
      EXPECT_EQ(file.UnixLineEnds(), c.unix);
      EXPECT_EQ(ReadLines(file), c.lines);
      EXPECT_FALSE(file.ReadFailed());
    }
  }
}

// A Unix file longer than the first buffer is read on to decide its line
// ends and then again from its start: the end of its data holds both times.
TEST(SauceReadingTest, TheDataEndHoldsWhenTheFileIsReadAgain) {
  std::string art;
  while (art.size() < 2 * AnsiReader::kBufferSize) art += "0123456789abcdef\n";
  TempFile disk(art + SauceBytes(Fields(1, {"no\rreturn in the art"})));
  AnsiReader file;
  ASSERT_TRUE(file.Open(disk.Path()));
  EXPECT_TRUE(file.UnixLineEnds());
  const std::vector<std::string> lines = ReadLines(file);
  ASSERT_EQ(lines.size(), art.size() / 17);
  EXPECT_EQ(lines.back(), "0123456789abcdef");
  // Reopening reads the record afresh, and closing forgets it.
  file.Close();
  EXPECT_FALSE(file.Sauce().has_value());
  ASSERT_TRUE(file.Open(disk.Path()));
  EXPECT_TRUE(file.Sauce().has_value());
}

}  // namespace
