/*
 * Exercises ScanDirectory on masks that lead into an archive, checking the names it lists, the
 * directory it records in the table and the count it reports. The tests write their input to a
 * scratch directory, as zips built in memory or as archives made by the packer programs, then scan
 * and read the table back from entry 1. The fixture owns the table and the count, so a second scan
 * in one test starts from what the first one left. The current folder is shared state too:
 * relative masks resolve against it, and it may lie inside an archive.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/scan_directory.h"
#include "platform/machine/folder.h"
#include "scratch_directory.h"
#include "state/file_table.h"
#include "support/archive_tools.h"
#include "support/zip_writer.h"

namespace {

// Entries are numbered from 1, so the loop runs up to and including count. A count of 0 or -1
// gives an empty list.
std::vector<std::string> Names(const FileNameTable& table, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.emplace_back(FileTableName(table, i));
  return names;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ArchiveScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body but not TearDown, which then finds table still
    // null.
    ASSERT_TRUE(scratch.Ready());
    table = NewFileTable();
  }
  // Runs before the members are destroyed, so the scratch directory still exists when the folder
  // is changed back to it.
  void TearDown() override {
    FreeFileTable(table);
    // The scratch directory puts the working directory back; the folder
    // inside an archive goes with it.
    EXPECT_EQ(EnterFolder(scratch.Path()), 0);
  }
  ScratchDirectory scratch;
  FileNameTable* table = nullptr;
  // No test expects -1 from a scan, so a scan that leaves count unwritten shows up as a mismatch.
  int count = -1;
};

// A pack keeps its art in a top folder, a sub-folder or two, and things
// that are no art: the list holds the art of all of its folders, by the
// path from the folder entered, matched by each member's own name.
TEST_F(ArchiveScanTest, AnArchiveListsTheMatchingMembersOfAllItsFolders) {
  ZipWriter zip;
  zip.Add({"TOP/b.ans", "b"});
  zip.Add({"TOP/A.ANS", "a"});
  zip.Add({"TOP/deep/C.ANS", "c"});
  zip.Add({"TOP/FILE_ID.DIZ", "diz"});
  zip.Add({"TOP/ans.txt", "no"});
  zip.Add({"TOP/.hidden.ans", "no"});
  zip.Add({"TOP/A.ANS", "the second of one name"});
  zip.Add({"__MACOSX/TOP/._A.ANS", "no"});
  scratch.Write("pack.zip", zip.Bytes());
  // b.ans is stored before A.ANS but listed after it: the order is that of the names, not of the
  // archive. The repeated A.ANS is listed once.
  const std::vector<std::string> all = {"TOP/A.ANS", "TOP/b.ans", "TOP/deep/C.ANS"};
  struct Case {
    const char* name;
    const char* enter;  // the folder made current first, if any
    std::string mask;
    std::vector<std::string> listed;
    std::string directory;  // from the scratch directory
  };
  // Names are relative to the folder that the mask or the entered folder leads to: C.ANS is
  // "TOP/deep/C.ANS" from pack.zip, "deep/C.ANS" from TOP and plain "C.ANS" from deep.
  const Case cases[] = {
      {"a mask through the archive", nullptr, "pack.zip/*.ans", all, "/pack.zip"},
      {"with backslashes", nullptr, "pack.zip\\*.ANS", all, "/pack.zip"},
      {"absolute", nullptr, scratch.Path() + "/pack.zip/*.ans", all, "/pack.zip"},
      {"a folder of it", nullptr, "pack.zip/TOP/deep/*.*", {"C.ANS"}, "/pack.zip/TOP/deep"},
      {"inside it", "pack.zip", "*.ans", all, "/pack.zip"},
      {"inside its folder", "pack.zip/TOP", "*.ans", {"A.ANS", "b.ans", "deep/C.ANS"}, "/pack.zip/TOP"},
      {"a folder of the folder entered", "pack.zip", "TOP/deep/*.ans", {"C.ANS"}, "/pack.zip/TOP/deep"},
      {"the DOS mask on the own name", "pack.zip", "B*.*", {"TOP/b.ans"}, "/pack.zip"},
      {"another extension", "pack.zip", "*.diz", {"TOP/FILE_ID.DIZ"}, "/pack.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have ended inside pack.zip, where the relative name "pack.zip" would no
    // longer lead to the archive.
    ASSERT_EQ(EnterFolder(scratch.Path()), 0);
    if (c.enter != nullptr) {
      ASSERT_EQ(EnterFolder(c.enter), 0);
    }
    ScanDirectory(c.mask, *table, count);
    EXPECT_EQ(Names(*table, count), c.listed);
    EXPECT_EQ(table->directory, scratch.Path() + c.directory);
  }
  // The names open by the table's paths, the first of one name when two
  // members have it.
  ASSERT_EQ(EnterFolder(scratch.Path()), 0);
  ScanDirectory("pack.zip/*.ans", *table, count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(ReadWhole(FileTablePath(*table, 1)), "");  // std::ifstream cannot see inside
  std::string bytes;
  EXPECT_EQ(ReadArchiveMember(FileTablePath(*table, 1), bytes), 0);
  EXPECT_EQ(bytes, "a");
  EXPECT_EQ(ReadArchiveMember(FileTablePath(*table, 3), bytes), 0);
  EXPECT_EQ(bytes, "c");
}

TEST_F(ArchiveScanTest, RealArchivesListAsTheirFilesWould) {
  scratch.MakeDirectory("in/sub");
  scratch.Write("in/Z.ANS", "z");
  scratch.Write("in/a.ans", "a");
  scratch.Write("in/sub/M.ANS", "m");
  for (const std::string kind : {"zip", "7z", "lha", "cab", "tar.gz"}) {
    SCOPED_TRACE(kind);
    // Packing runs inside "in", so members are stored relative to it, while the archive is written
    // outside the folder being packed.
    ASSERT_TRUE(RunIn(scratch.Path() + "/in", PackCommand(kind, scratch.Path() + "/pack." + kind, "Z.ANS a.ans sub/M.ANS")));
    ScanDirectory("pack." + kind + "/*.ans", *table, count);
    // The order ignores case; by byte value Z.ANS would come before a.ans.
    EXPECT_EQ(Names(*table, count), (std::vector<std::string>{"a.ans", "sub/M.ANS", "Z.ANS"}));
  }
}

TEST_F(ArchiveScanTest, AHundredThousandMembersFillTheTableAndCountTheRest) {
  constexpr int kMembers = 100000;
  ZipWriter zip;
  char name[32];
  // Stored from M099999 down to M000000, so the names expected in the table are the last ones in
  // the archive. Keeping the first members met would list the wrong end.
  for (int i = kMembers - 1; i >= 0; --i) {
    std::snprintf(name, sizeof name, "M%06d.ANS", i);
    zip.Add({name, ""});
  }
  scratch.Write("many.zip", zip.Bytes());
  ScanDirectory("many.zip/*.ans", *table, count);
  ASSERT_EQ(count, kFileTableCapacity);
  EXPECT_EQ(table->unlisted, static_cast<std::uint64_t>(kMembers - kFileTableCapacity));
  EXPECT_EQ(FileTableName(*table, 1), "M000000.ANS");
  // Numbering starts at M000000, so M009899 as the last entry means 9900 listed and 100000 - 9900
  // = 90100 counted as unlisted.
  EXPECT_EQ(FileTableName(*table, kFileTableCapacity), "M009899.ANS");
}

TEST_F(ArchiveScanTest, WhatListsNothingLeavesTheTableAsItWas) {
  scratch.Write("A.ANS");
  ZipWriter zip;
  zip.Add({"ONLY.TXT", "t"});
  scratch.Write("pack.zip", zip.Bytes());
  scratch.Write("text.zip", "not an archive");
  ScanDirectory("*.ans", *table, count);
  ASSERT_EQ(count, 1);
  // Four ways to list nothing: no member matches, the archive lacks the folder, a .zip file is no
  // archive, and a plain file stands where a folder should. In each, count becomes 0 while the
  // table keeps its one entry, so count and table size differ afterwards.
  for (const char* mask : {"pack.zip/*.ans", "pack.zip/nosuch/*.*", "text.zip/*.*", "A.ANS/*.*"}) {
    count = -1;
    ScanDirectory(mask, *table, count);
    EXPECT_EQ(count, 0) << mask;
    EXPECT_EQ(FileTableSize(*table), 1) << mask;
    EXPECT_EQ(table->directory, scratch.Path()) << mask;
  }
}

}  // namespace
