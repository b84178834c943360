/*
 * Builds SAUCE records byte by byte with SauceBytes, appends them to some art, and checks what the
 * reader makes of the result. The same record is reached by three routes: a whole file in memory,
 * a tail given together with the file's full size, and an open descriptor. The first tests settle
 * which records are valid and where the art ends; the later ones check how much of a file is read,
 * and how dates and type numbers turn into text. The tests that need a real file put the process
 * id in its name, so that test programs running side by side do not share one.
 */
#include "platform/sauce/sauce.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/sauce_bytes.h"

namespace {

using namespace std::string_literals;

const std::string kArt = "\x1b[0;1;44mHello\x1b[5;41m iCE \r\n"s;

// Starts from the default fields, which make a valid record, so a case spells out only what it
// changes and a refusal can be put down to that change.
SauceFields With(const std::function<void(SauceFields&)>& change) {
  SauceFields fields;
  change(fields);
  return fields;
}

// One file and what ReadSauce must answer for it. The last three fields are compared only when
// `valid` is true, so rows for refused files leave them at their defaults.
struct SauceCase {
  const char* name;
  std::string file;
  bool valid;
  bool ice = false;
  std::uint64_t dataEnd = 0;
  std::size_t commentLines = 0;
};

// dataEnd is where the comment block begins, or the record if there are no comments. A Ctrl-Z
// before it still counts as data, hence kArt.size() + 1 in those rows. The flag rows work on bits:
// 0x01 is the non-blink flag, and 0x21 fails for the extra 0x20. 0x07 sets both spacing bits
// (0x06) and 0x19 both aspect bits (0x18), and neither pair is a defined value.
std::vector<SauceCase> Cases() {
  const SauceFields plain;
  const std::string record = SauceBytes(plain);
  const SauceFields twoComments = With([](SauceFields& f) { f.comments = {"drawn for the samples", "second line"}; });
  const std::string commented = SauceBytes(twoComments);
  // A comment block is a 5-byte id and 64 bytes a line, so 133 bytes here. Cutting the first 113
  // of them off leaves 20 before a record that still counts two lines, and the record is refused.
  const std::size_t block = 5 + 2 * 64;
  return {
      {"plain record after a Ctrl-Z", kArt + "\x1a" + record, true, false, kArt.size() + 1},
      {"plain record without a Ctrl-Z", kArt + record, true, false, kArt.size()},
      {"record alone is the whole file", record, true, false, 0},
      {"two comment lines", kArt + "\x1a" + commented, true, false, kArt.size() + 1, 2},
      {"comments without a Ctrl-Z end the data where they begin", kArt + commented, true, false, kArt.size(), 2},
      {"non-blink flag set", kArt + "\x1a" + SauceBytes(With([](SauceFields& f) { f.flags = 0x01; })), true, true,
       kArt.size() + 1},
      {"non-blink flag with spacing and aspect", kArt + SauceBytes(With([](SauceFields& f) { f.flags = 0x01 | 0x04 | 0x08; })),
       true, true, kArt.size()},
      {"non-blink flag on plain ASCII", kArt + SauceBytes(With([](SauceFields& f) { f.fileType = 0; f.flags = 1; })),
       true, true, kArt.size()},
      {"non-blink flag on binary text", kArt + SauceBytes(With([](SauceFields& f) { f.dataType = 5; f.fileType = 80; f.flags = 1; })),
       true, true, kArt.size()},
      {"flag bit on a kind without display flags", kArt + SauceBytes(With([](SauceFields& f) { f.fileType = 3; f.flags = 1; })),
       true, false, kArt.size()},
      {"flag bit on a bitmap", kArt + SauceBytes(With([](SauceFields& f) { f.dataType = 2; f.fileType = 10; f.flags = 1; })),
       true, false, kArt.size()},
      {"flag clear", kArt + SauceBytes(With([](SauceFields& f) { f.flags = 0x02; })), true, false, kArt.size()},
      {"wrong id", kArt + SauceBytes(With([](SauceFields& f) { f.id = "SAUCY"; f.flags = 1; })), false},
      {"wrong version", kArt + SauceBytes(With([](SauceFields& f) { f.version = "01"; f.flags = 1; })), false},
      {"id in lower case", kArt + SauceBytes(With([](SauceFields& f) { f.id = "sauce"; })), false},
      {"truncated record", kArt + record.substr(0, 100), false},
      {"record followed by more bytes", kArt + record + "x", false},
      {"file shorter than a record", record.substr(0, 127), false},
      {"empty file", "", false},
      {"more comment lines than the file has",
       commented.substr(block - 20), false},
      {"comment count larger than the block", kArt + SauceBytes(With([](SauceFields& f) {
         f.comments = {"one"};
         // Three lines need 5 + 3 * 64 = 197 bytes before the record, but the art and the one real
         // line come to 28 + 69 = 97, so the block would begin before the file does.
         f.claimedCommentLines = 3;
         f.flags = 1;
       })),
       false},
      {"comment block without its id", kArt + SauceBytes(With([](SauceFields& f) {
         f.comments = {"one"};
         f.commentId = false;
         f.flags = 1;
       })),
       false},
      {"comment count without any block", kArt + SauceBytes(With([](SauceFields& f) { f.claimedCommentLines = 1; })),
       false},
      {"data type beyond the last", kArt + SauceBytes(With([](SauceFields& f) { f.dataType = 9; })), false},
      {"character file type beyond the last", kArt + SauceBytes(With([](SauceFields& f) { f.fileType = 9; })), false},
      {"binary text of no width", kArt + SauceBytes(With([](SauceFields& f) { f.dataType = 5; f.fileType = 0; })),
       false},
      {"undefined flag bits", kArt + SauceBytes(With([](SauceFields& f) { f.flags = 0x21; })), false},
      {"undefined letter spacing", kArt + SauceBytes(With([](SauceFields& f) { f.flags = 0x07; })), false},
      {"undefined aspect ratio", kArt + SauceBytes(With([](SauceFields& f) { f.flags = 0x19; })), false},
  };
}

TEST(SauceTest, ValidatesRecordsAndFindsWhereTheDataEnds) {
  for (const SauceCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::optional<SauceRecord> sauce = ReadSauce(c.file);
    // Checked with ASSERT because the lines below dereference the optional.
    ASSERT_EQ(sauce.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(sauce->IceColours(), c.ice);
    EXPECT_EQ(sauce->dataEnd, c.dataEnd);
    EXPECT_EQ(sauce->comments.size(), c.commentLines);
  }
}

TEST(SauceTest, ReadsTheFieldsWithoutTheirPadding) {
  SauceFields fields = With([](SauceFields& f) {
    // Four different bytes, so a size read in the wrong byte order would not match.
    f.fileSize = 0x01020304;
    f.columns = 160;
    f.rows = 50;
    f.comments = {"first", "  second with spaces inside  "};
  });
  const std::optional<SauceRecord> sauce = ReadSauce(kArt + SauceBytes(fields));
  ASSERT_TRUE(sauce.has_value());
  // Title, author, group, date and font are not set above: these are the defaults of SauceFields.
  EXPECT_EQ(sauce->title, "Harbour at dusk");
  EXPECT_EQ(sauce->author, "ansiscope");
  EXPECT_EQ(sauce->group, "samples");
  EXPECT_EQ(sauce->date, "20261222");
  EXPECT_EQ(sauce->originalFileSize, 0x01020304u);
  EXPECT_EQ(sauce->dataType, SauceDataType::Character);
  EXPECT_EQ(sauce->fileType, 1);
  EXPECT_EQ(sauce->Columns(), 160);
  EXPECT_EQ(sauce->typeInfo[1], 50);
  EXPECT_EQ(sauce->fontName, "IBM VGA");
  // Only the padding at the end goes: the second line keeps its two leading spaces and loses its
  // two trailing ones.
  EXPECT_EQ(sauce->comments, (std::vector<std::string>{"first", "  second with spaces inside"}));
  // Binary text keeps its width in the file type, halved.
  const std::optional<SauceRecord> binary =
      ReadSauce(SauceBytes(With([](SauceFields& f) { f.dataType = 5; f.fileType = 80; })));
  ASSERT_TRUE(binary.has_value());
  EXPECT_EQ(binary->Columns(), 160);
}

// The record carries the most comment lines allowed, so the tail has to hold 128 + 5 + 255 * 64 =
// 16453 bytes for it to be accepted.
TEST(SauceTest, TheLastBytesOfALargeFileAreEnough) {
  SauceFields fields = With([](SauceFields& f) {
    f.flags = 1;
    f.comments.assign(kSauceMostCommentLines, "a comment line");
  });
  const std::string file = std::string(100000, 'x') + "\x1a" + SauceBytes(fields);
  const std::string_view tail = std::string_view(file).substr(file.size() - kSauceMostTailBytes);
  // The file's full size goes along with the tail, because dataEnd counts from the start of the
  // file: 100000 bytes of art and the Ctrl-Z give 100001, a place that lies outside the tail.
  const std::optional<SauceRecord> sauce = ReadSauce(tail, file.size());
  ASSERT_TRUE(sauce.has_value());
  EXPECT_TRUE(sauce->IceColours());
  EXPECT_EQ(sauce->dataEnd, 100001u);
  EXPECT_EQ(sauce->comments.size(), 255u);
  // A tail that cannot hold the record, or one longer than the file, is
  // not taken for one.
  EXPECT_FALSE(ReadSauce(tail.substr(tail.size() - 127), file.size()).has_value());
  EXPECT_FALSE(ReadSauce(tail, 1000).has_value());
}

TEST(SauceTest, ReadsTheEndOfAnOpenFileWithoutMovingItsOffset) {
  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) / ("sauce_test_" + std::to_string(::getpid()) + ".ans");
  const std::string art(70000, 'a');
  {
    // The block closes the stream, which writes its buffer out before the file is opened for
    // reading.
    std::ofstream out(path, std::ios::binary);
    out << art << SauceBytes(With([](SauceFields& f) { f.flags = 1; f.comments = {"x"}; }));
  }
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  char first = 0;
  // One byte is read first so that the offset stands at 1: a reader that moved it, or put it back
  // to 0, would be noticed by the lseek below.
  ASSERT_EQ(::read(fd, &first, 1), 1);
  const std::optional<SauceRecord> sauce = ReadSauceOfDescriptor(fd);
  ASSERT_TRUE(sauce.has_value());
  EXPECT_TRUE(sauce->IceColours());
  EXPECT_EQ(sauce->dataEnd, art.size());
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 1);
  ::close(fd);

  // A file without a record, and one too short to hold one.
  for (const std::string& content : {art, "short"s}) {
    { std::ofstream(path, std::ios::binary) << content; }
    const int again = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(again, 0);
    EXPECT_FALSE(ReadSauceOfDescriptor(again).has_value());
    ::close(again);
  }
  std::filesystem::remove(path);
}

// The file's end is read as 128 bytes, and the comment block only when
// those bytes are a record that counts comments.
TEST(SauceTest, ReadsOnlyTheEndThatCanBelongToTheRecord) {
  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) / ("sauce_tail_" + std::to_string(::getpid()) + ".ans");
  const std::string art(70000, 'a');
  const struct {
    const char* name;
    std::string file;
    std::size_t tailBytes;
    bool record;
  } cases[] = {
      {"no record", art, 128, false},
      {"record without comments", art + SauceBytes(SauceFields{}), 128, true},
      {"record with two comment lines",
       art + SauceBytes(With([](SauceFields& f) { f.comments = {"one", "two"}; })), 128 + 5 + 2 * 64, true},
      {"comment count past the start of the file",
       SauceBytes(With([](SauceFields& f) { f.claimedCommentLines = 200; })), 128, false},
      {"file shorter than a record", "short", 5, false},
      {"empty file", "", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    { std::ofstream(path, std::ios::binary) << c.file; }
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string tail;
    std::uint64_t fileSize = 0;
    // True means only that the end could be read; it holds for an empty file and for one without a
    // record too. Whether there is a record is left to ReadSauce below.
    EXPECT_TRUE(ReadSauceTail(fd, tail, fileSize));
    EXPECT_EQ(fileSize, c.file.size());
    EXPECT_EQ(tail.size(), c.tailBytes);
    EXPECT_EQ(tail, c.file.substr(c.file.size() - c.tailBytes));
    EXPECT_EQ(ReadSauce(tail, fileSize).has_value(), c.record);
    ::close(fd);
  }
  std::filesystem::remove(path);
  // A descriptor of no regular file gives no end to read.
  const int directory = ::open(testing::TempDir().c_str(), O_RDONLY | O_DIRECTORY);
  // A directory can be opened for reading, so it is the call below that has to refuse it.
  ASSERT_GE(directory, 0);
  std::string tail;
  std::uint64_t fileSize = 0;
  EXPECT_FALSE(ReadSauceTail(directory, tail, fileSize));
  ::close(directory);
}

// The leap years follow the Gregorian rule: 2000 has a 29 February because 400 divides it, 1900
// has none. Wrong lengths, blanks, letters and dashes are refused, and so is the year 0999, while
// 9999 passes.
TEST(SauceTest, DatesAreDaysOfTheCalendar) {
  const struct {
    const char* date;
    const char* text;  // nullptr: no date
  } cases[] = {
      {"19961102", "1996-11-02"}, {"20000229", "2000-02-29"}, {"19960229", "1996-02-29"},
      {"19000229", nullptr},      {"19970229", nullptr},      {"19961131", nullptr},
      {"19961300", nullptr},      {"19960001", nullptr},      {"00000000", nullptr},
      {"        ", nullptr},      {"", nullptr},              {"1996110", nullptr},
      {"1996ab02", nullptr},      {"1996-1-2", nullptr},      {"09991231", nullptr},
      {"99991231", "9999-12-31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    const std::optional<std::string> text = SauceDateText(c.date);
    // Whether there is a text is settled first, so a row with nullptr never reaches the comparison
    // with c.text.
    ASSERT_EQ(text.has_value(), c.text != nullptr);
    if (text) {
      EXPECT_EQ(*text, c.text);
    }
  }
}

// The rows stand at the edges of the lists: Character 8 has a name and 9 is "unknown", as are
// Audio 24 and 25. For BinaryText the file type holds half the width, so 80 names no format and
// the data type's own name comes back.
TEST(SauceTest, TypesHaveTheirNames) {
  const struct {
    std::uint8_t dataType, fileType;
    const char* dataName;
    const char* fileName;
  } cases[] = {
      {0, 0, "None", "none"},        {1, 0, "Character", "ASCII"},   {1, 1, "Character", "ANSi"},
      {1, 3, "Character", "RIP script"}, {1, 8, "Character", "TundraDraw"}, {1, 9, "Character", "unknown"},
      {2, 10, "Bitmap", "PNG"},      {3, 3, "Vector", "3DS"},        {4, 0, "Audio", "MOD"},
      {4, 24, "Audio", "IT"},        {4, 25, "Audio", "unknown"},    {5, 80, "BinaryText", "BinaryText"},
      {6, 0, "XBin", "XBin"},        {7, 0, "Archive", "ZIP"},       {7, 9, "Archive", "SQZ"},
      {8, 0, "Executable", "Executable"},
  };
  for (const auto& c : cases) {
    const auto dataType = static_cast<SauceDataType>(c.dataType);
    // The braces turn the byte into an int, since a std::uint8_t would be printed as a character
    // in the failure message.
    EXPECT_EQ(SauceDataTypeName(dataType), c.dataName) << int{c.dataType};
    EXPECT_EQ(SauceFileTypeName(dataType, c.fileType), c.fileName) << int{c.dataType} << "/" << int{c.fileType};
  }
}

}  // namespace
