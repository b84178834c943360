// What a file's description record says, as the picker's full-name row
// shows it and as --info prints it: one table of files, each row read both
// ways.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/pick_file.h"
#include "files/record_info.h"
#include "mouse/mouse.h"
#include "platform/machine/mouse_driver.h"
#include "scratch_directory.h"
#include "state/file_table.h"
#include "state/program_settings.h"
#include "support/sauce_bytes.h"
#include "support/scripted_console.h"
#include "support/zip_writer.h"

namespace {

using namespace std::string_literals;

// The escape sequence is 4 bytes, "Hi" 2, CR LF 2 and the end-of-file character 0x1A the ninth.
// The length appears again in With and in the file size line of Block, so all three have to change
// together.
const std::string kArt = "\x1b[0mHi\r\n\x1a"s;  // 9 bytes before any record

// The size is set before the change is applied, so a row can override any field, the size
// included.
SauceFields With(const std::function<void(SauceFields&)>& change) {
  SauceFields fields;
  fields.fileSize = 9;
  change(fields);
  return fields;
}

std::string Record(const std::function<void(SauceFields&)>& change) { return kArt + SauceBytes(With(change)); }

// The lines --info prints for the default fields, from the title on, with
// the lines that a row changes given as they are to be.
struct Info {
  // These have to match the defaults of SauceFields in the form --info prints them, the date with
  // its dashes; a row then gives just what differs.
  std::string title = "Harbour at dusk", author = "ansiscope", group = "samples", date = "2026-12-22";
  // Brings its own line break, as comments may run over several lines; Block adds none after it.
  std::string comments = "(none)\n";

  std::string Block(const std::string& name) const {
    return name + "\n" +
           "  title:        " + title + "\n"
           "  author:       " + author + "\n"
           "  group:        " + group + "\n"
           "  date:         " + date + "\n"
           "  file size:    9 bytes (9 before the record)\n"
           "  data type:    Character\n"
           "  file type:    ANSi\n"
           "  width:        80 characters\n"
           "  height:       25 lines\n"
           "  iCE colours:  no\n"
           "  font:         IBM VGA\n"
           "  comments:     " + comments;
  }
};

Info InfoWith(const std::function<void(Info&)>& change) {
  Info info;
  change(info);
  return info;
}

struct RecordCase {
  const char* name;
  std::string file;     // the bytes of NAME.ANS
  std::string row;      // the full-name row's label (CP437 cells)
  std::string info;     // what --info prints after the name (for "" the full block of `block`)
  Info block;
  // Stands last and has a default, so a row can leave it out of its braces; the row about a long
  // label gives its own.
  std::string fileName = "NAME.ANS";
};

// The label is the name, two blanks, the quoted title, "by" with author and group joined by " / ",
// then the date after a comma. A blank part goes together with its separator: without title and
// author it reads "by samples, 2026-12-22". A field of blanks counts as empty. --info keeps the
// line and prints "(none)". A date that is not in the calendar is dropped from the label but
// quoted by --info. A record whose comment count does not fit is not used at all, not even for its
// title.
std::vector<RecordCase> Cases() {
  const std::string full = "NAME.ANS  \"Harbour at dusk\" by ansiscope / samples, 2026-12-22";
  return {
      {"FullRecord", Record([](SauceFields&) {}), full, "", {}},
      {"BlankTitleAndAuthor", Record([](SauceFields& f) { f.title = ""; f.author = "   "; }),
       "NAME.ANS  by samples, 2026-12-22", "", InfoWith([](Info& i) { i.title = i.author = "(none)"; })},
      {"BlankGroupAndDate", Record([](SauceFields& f) { f.group = ""; f.date = ""; }),
       "NAME.ANS  \"Harbour at dusk\" by ansiscope", "", InfoWith([](Info& i) { i.group = i.date = "(none)"; })},
      {"OnlyADate", Record([](SauceFields& f) { f.title = f.author = f.group = ""; }), "NAME.ANS  2026-12-22", "",
       InfoWith([](Info& i) { i.title = i.author = i.group = "(none)"; })},
      {"NothingSaid", Record([](SauceFields& f) { f.title = f.author = f.group = ""; f.date = "00000000"; }),
       "NAME.ANS", "",
       InfoWith([](Info& i) { i.title = i.author = i.group = "(none)"; i.date = "\"00000000\" (not a date)"; })},
      {"NoRecord", kArt, "NAME.ANS", "NAME.ANS: no SAUCE record\n", {}},
      {"TruncatedRecord", kArt + SauceBytes(With([](SauceFields&) {})).substr(0, 100), "NAME.ANS",
       "NAME.ANS: no SAUCE record\n", {}},
      {"WithComments",
       Record([](SauceFields& f) { f.comments = {"drawn for the samples", "  a second \x1b[31m line"}; }), full, "",
       InfoWith([](Info& i) { i.comments = "2 lines\n    drawn for the samples\n      a second \\x1B[31m line\n"; })},
      {"BadCommentCount", Record([](SauceFields& f) { f.comments = {"one"}; f.claimedCommentLines = 3; }),
       "NAME.ANS", "NAME.ANS: its SAUCE record is damaged and not used\n", {}},
      {"CommentCountPastTheFile", Record([](SauceFields& f) { f.claimedCommentLines = 255; }), "NAME.ANS",
       "NAME.ANS: its SAUCE record is damaged and not used\n", {}},
      // The record's text is CP437: a control byte is a cell holding its
      // glyph on the screen and an escape in the output; 0x82 is an e
      // with an acute accent.
      {"ControlBytesInFields",
       Record([](SauceFields& f) { f.title = "\x1b[2J\x07 evil"; f.author = "caf\x82"; f.group = "\x7f\x9b"; }),
       "NAME.ANS  \"\x1b[2J\x07 evil\" by caf\x82 / \x7f\x9b, 2026-12-22", "", InfoWith([](Info& i) {
         // The same bytes as --info prints them: the controls 0x1B, 0x07 and 0x7F as written-out
         // escapes, and CP437 0x82 and 0x9B as the UTF-8 for é and the cent sign.
         i.title = "\\x1B[2J\\x07 evil";
         i.author = "caf\xC3\xA9";
         i.group = "\\x7F\xC2\xA2";
       })},
      {"DateThatIsNoDate", Record([](SauceFields& f) { f.date = "1996ab02"; }),
       "NAME.ANS  \"Harbour at dusk\" by ansiscope / samples", "",
       InfoWith([](Info& i) { i.date = "\"1996ab02\" (not a date)"; })},
      {"DayThatIsNotInTheMonth", Record([](SauceFields& f) { f.date = "19970229"; }),
       "NAME.ANS  \"Harbour at dusk\" by ansiscope / samples", "",
       InfoWith([](Info& i) { i.date = "\"19970229\" (not a date)"; })},
      {"LongRowCutInTheMiddle", Record([](SauceFields& f) {
         // Uncut, the label would not fit in 72 cells. The first 34 characters, three dots and the
         // last 35 are kept, so the title and author fall out of the middle while the group and
         // date stay.
         f.title = "The harbour at dusk, seen from afar";
         f.author = "Twenty-character-nam";
         f.group = "Group of twenty long";
       }),
       "a_rather_long_name_for_a_piece_of_... / Group of twenty long, 2026-12-22", "", InfoWith([](Info& i) {
         i.title = "The harbour at dusk, seen from afar";
         i.author = "Twenty-character-nam";
         i.group = "Group of twenty long";
       }),
       "a_rather_long_name_for_a_piece_of_art.ans"},
  };
}

class RecordRowTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ResetProgramSettings();
    MouseReset();
    MouseDriverReport(80, 25, false, false, false);
    ASSERT_TRUE(scratch_.Ready());
    table_ = NewFileTable();
  }
  void TearDown() override {
    FreeFileTable(table_);
    ScriptedConsoleTest::TearDown();
  }

  // The label of the full-name row when the picker opens on the table's
  // first entry: the cells between "╡ " and " ╞".
  std::string RowLabel() {
    // Keys that a test queued before the call are read first and this Esc after them, so the label
    // is that of the entry they lead to.
    host.Key(27);
    int index = 1;
    std::uint8_t exitFlag = 0;
    PickFile(index, *table_, FileTableSize(*table_), exitFlag);
    const std::string row = ScreenText(22, 1, 80);
    const std::size_t open = row.find("\xB5 "), close = row.rfind(" \xC6");
    // A row without a label comes back whole and marked, so that a failed comparison shows what
    // stood there.
    if (open == std::string::npos || close == std::string::npos || close < open) return "(no label) " + row;
    return row.substr(open + 2, close - open - 2);
  }

  ScratchDirectory scratch_;
  FileNameTable* table_ = nullptr;
};

TEST_F(RecordRowTest, TheRowAndInfoShowWhatTheRecordSays) {
  for (const RecordCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    scratch_.Write(c.fileName, c.file);
    // Resetting also drops the notes kept for the previous row. Rows share the name NAME.ANS and
    // the entry number 1, so an old note would hide the new record.
    ResetFileTable(*table_, scratch_.Path());
    AddFileName(*table_, c.fileName);
    EXPECT_EQ(RowLabel(), c.row) << ScreenDump();
    EXPECT_EQ(host.bells, 0) << "a byte of the record acted as a control";

    std::string out, errors;
    EXPECT_EQ(RecordInfo({c.fileName}, out, errors), 0);
    EXPECT_EQ(out, c.info.empty() ? c.block.Block(c.fileName) : c.info);
    EXPECT_EQ(errors, "");
  }
}

// The files are rewritten between calls so that the label tells when a record was read. "First"
// after the rewrite can come only from the kept note, while "Third" shows that B.ANS was not read
// until it was highlighted.
TEST_F(RecordRowTest, EachEntryIsReadOnceWhenFirstHighlighted) {
  scratch_.Write("A.ANS", Record([](SauceFields& f) { f.title = "First"; f.author = f.group = f.date = ""; }));
  scratch_.Write("B.ANS", Record([](SauceFields& f) { f.title = "Second"; f.author = f.group = f.date = ""; }));
  ResetFileTable(*table_, scratch_.Path());
  AddFileName(*table_, "A.ANS");
  AddFileName(*table_, "B.ANS");
  EXPECT_EQ(RowLabel(), "A.ANS  \"First\"");
  EXPECT_EQ(table_->notes.size(), 1u) << "opening reads the highlighted entry alone";

  // Opened again on the same list, the picker shows what it read before;
  // an entry not yet highlighted is read when it is.
  scratch_.Write("A.ANS", Record([](SauceFields& f) { f.title = "Changed"; f.author = f.group = f.date = ""; }));
  scratch_.Write("B.ANS", Record([](SauceFields& f) { f.title = "Third"; f.author = f.group = f.date = ""; }));
  EXPECT_EQ(RowLabel(), "A.ANS  \"First\"");
  host.ExtendedKey(80);
  EXPECT_EQ(RowLabel(), "B.ANS  \"Third\"");
  EXPECT_EQ(table_->notes.size(), 2u);

  // A new list reads afresh.
  ResetFileTable(*table_, scratch_.Path());
  AddFileName(*table_, "A.ANS");
  EXPECT_EQ(RowLabel(), "A.ANS  \"Changed\"");
}

// F1.ANS is the one file written to disk; a highlighted entry without a file shows just its name
// and still leaves a note. Five Downs reach entries 2 to 6 and '+' goes to 101, which makes seven
// with the first.
TEST_F(RecordRowTest, ABigListReadsOnlyWhatIsHighlighted) {
  ResetFileTable(*table_, scratch_.Path());
  for (int i = 1; i <= kFileTableCapacity; ++i) AddFileName(*table_, "F" + std::to_string(i) + ".ANS");
  scratch_.Write("F1.ANS", Record([](SauceFields& f) { f.title = "One"; f.author = f.group = f.date = ""; }));
  for (int i = 0; i < 5; ++i) host.ExtendedKey(80);
  host.Key('+');
  EXPECT_EQ(RowLabel(), "F101.ANS");
  EXPECT_EQ(table_->notes.size(), 7u) << "the first entry, the five moved onto and the next page's first";
  // Notes are looked up by entry number, counted from 1.
  EXPECT_EQ(table_->notes.at(1), "\"One\"");
}

// A bad name does not stop the rest: GOOD.ANS is reported before and after the two failures, which
// add nothing to the output, not even a blank line. Two names fail and the result is 1, so it is a
// status and not a tally.
TEST(RecordInfoTest, AFileThatCannotBeReadIsNamedAndCounts) {
  ScratchDirectory scratch;
  ASSERT_TRUE(scratch.Ready());
  scratch.Write("GOOD.ANS", kArt);
  scratch.MakeDirectory("folder");
  std::string out, errors;
  EXPECT_EQ(RecordInfo({"GOOD.ANS", "missing\x1b.ans", "folder", "GOOD.ANS"}, out, errors), 1);
  EXPECT_EQ(out, "GOOD.ANS: no SAUCE record\n\nGOOD.ANS: no SAUCE record\n");
  EXPECT_EQ(errors,
            "ansiscope: cannot read 'missing\\x1B.ans': No such file or directory\n"
            "ansiscope: cannot read 'folder': Is a directory\n");
}

TEST(RecordInfoTest, AnArchiveStandsForEachOfItsMembers) {
  ScratchDirectory scratch;
  ASSERT_TRUE(scratch.Ready());
  ZipWriter zip;
  zip.Add({.name = "ART.ANS", .data = Record([](SauceFields&) {}), .deflate = true});
  zip.Add({.name = "sub/PLAIN.ANS", .data = kArt});
  scratch.Write("pack.zip", zip.Bytes());
  std::string out, errors;
  EXPECT_EQ(RecordInfo({"pack.zip", "pack.zip/sub", "pack.zip/ART.ANS"}, out, errors), 0);
  EXPECT_EQ(out, Info().Block("pack.zip/ART.ANS") + "\npack.zip/sub/PLAIN.ANS: no SAUCE record\n" +
                     "\npack.zip/sub/PLAIN.ANS: no SAUCE record\n\n" + Info().Block("pack.zip/ART.ANS"));
  EXPECT_EQ(errors, "");

  // One that begins as a zip does but cannot be listed is not read as a file.
  scratch.Write("broken.zip", std::string("PK\x03\x04") + "garbage garbage garbage");
  out.clear();
  errors.clear();
  EXPECT_EQ(RecordInfo({"broken.zip"}, out, errors), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(errors, "ansiscope: cannot read 'broken.zip': damaged archive\n");
}

}  // namespace
