/*
 * Tests ScanDirectory against real files: which names a mask lists, in what order, from which
 * directory, and what happens past the table's capacity. A test gets a new file table and a
 * scratch directory that is also the current one, so bare names and relative masks refer to it. It
 * creates files, scans, then reads names and paths back by index, from 1 to the count that the
 * scan set.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "files/name_order.h"
#include "files/scan_directory.h"
#include "made_names.h"
#include "scratch_directory.h"
#include "state/file_table.h"

namespace {

std::vector<std::string> Names(const FileNameTable& table, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.emplace_back(FileTableName(table, i));
  return names;
}

// Plain byte order, for comparing which names are listed where their order is not under test.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ScanDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, so no test writes its files into some other
    // current directory.
    ASSERT_TRUE(scratch.Ready());
    table = NewFileTable();
  }
  void TearDown() override { FreeFileTable(table); }
  ScratchDirectory scratch;
  FileNameTable* table = nullptr;
  int count = -1;
};

TEST_F(ScanDirectoryTest, ListsRegularFilesThatMatchAndOpensThemByTheirRealPath) {
  const std::vector<std::string> listed = {
      "A.ANS", "ABCDEFGH.ANS", "my long piece.ANS", "Y.ANS", "link.ans", "caf\xC3\xA9.ans",
      "\x1b]0;title\x07.ans", "with  spaces .ans", "lat\xE9in1.ans"};
  for (const std::string& name : listed) {
    // link.ans is created below as a symbolic link, so writing it here would make that symlink
    // call fail.
    if (name != "link.ans") scratch.Write(name, "content of " + name);
  }
  ASSERT_EQ(chmod("Y.ANS", 0444), 0);
  ASSERT_EQ(symlink("A.ANS", "link.ans"), 0);
  scratch.Write(".X.ANS");   // hidden
  scratch.Write("notes.txt");
  scratch.Write("A.ANSI");
  scratch.MakeDirectory("OLD.ANS");
  // A link counts by what it leads to: link.ans reaches a regular file and is listed, while this
  // one reaches a directory and the next reaches nothing.
  ASSERT_EQ(symlink("OLD.ANS", "dirlink.ans"), 0);
  ASSERT_EQ(symlink("nowhere", "dangling.ans"), 0);
  ASSERT_EQ(mkfifo("pipe.ans", 0644), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The relative name keeps the address short, as sun_path holds far fewer characters than a
  // scratch path may need.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", "sock.ans");
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Closing the socket does not remove the name that bind made, so sock.ans is still there for the
  // scan.
  close(sock);

  ScanDirectory("*.ans", *table, count);
  ASSERT_EQ(count, static_cast<int>(listed.size()));
  EXPECT_EQ(Sorted(Names(*table, count)), Sorted(listed));
  EXPECT_EQ(table->directory, scratch.Path());
  for (int i = 1; i <= count; ++i) {
    const std::string name(FileTableName(*table, i));
    // The table keeps the link's own name, but opening it reads the target, so link.ans must give
    // the text written to A.ANS.
    const std::string expected = "content of " + (name == "link.ans" ? std::string("A.ANS") : name);
    EXPECT_EQ(ReadWhole(FileTablePath(*table, i)), expected) << name;
  }
}

TEST_F(ScanDirectoryTest, ListsInNameOrderWithoutRegardToCaseAndGivesItAgain) {
  // The list fixes the finer rules. Digits compare as characters, so 10 precedes 9. The underscore
  // sorts before a, which holds when letters are folded to lower case but not to upper. Names
  // equal but for case put the capital first, and bytes above ASCII follow the letters.
  const std::vector<std::string> inOrder = {
      "10.ans", "9.ans", "A.ans", "a.ans", "art_x.ans", "arta.ans", "B.ans", "b.ans",
      "cafe.ans", "caf\xC3\xA9.ans", "caf\xE9.ans", "k.ans", "m.ans", "Q.ans", "z.ans"};
  // Written in an order of their own, so that neither the order of
  // writing nor a byte order gives the list.
  for (const std::size_t k : {7u, 13u, 2u, 10u, 0u, 5u, 14u, 3u, 8u, 1u, 12u, 4u, 9u, 6u, 11u}) {
    scratch.Write(inOrder[k]);
  }
  ScanDirectory("*.ANS", *table, count);
  const std::vector<std::string> first = Names(*table, count);
  EXPECT_EQ(first, inOrder);
  // The second scan goes into a table that is already full of names, so it must replace them and
  // not add to them.
  ScanDirectory("*.ANS", *table, count);
  EXPECT_EQ(Names(*table, count), first);
  EXPECT_EQ(table->unlisted, 0u);
}

TEST_F(ScanDirectoryTest, NoMatchOrNoDirectoryLeavesTheTableAsItWas) {
  scratch.Write("A.ANS");
  scratch.MakeDirectory("GAME.EXE");
  ScanDirectory("*.ans", *table, count);
  ASSERT_EQ(count, 1);
  // In turn: a mask that only a directory matches, a missing directory with either separator, and
  // a regular file standing where a directory is needed.
  for (const char* mask : {"*.exe", "nosuch/*.ans", "nosuch\\*.*", "A.ANS/*.*"}) {
    // Reset to a value no scan should give, so that the 0 below must come from this call.
    count = -1;
    ScanDirectory(mask, *table, count);
    EXPECT_EQ(count, 0) << mask;
    // The count is 0 while the table still holds the one name of the earlier scan, so after a scan
    // without a match the two differ.
    EXPECT_EQ(FileTableSize(*table), 1) << mask;
    EXPECT_EQ(FileTableName(*table, 1), "A.ANS") << mask;
    EXPECT_EQ(table->directory, scratch.Path()) << mask;
  }
}

TEST_F(ScanDirectoryTest, AMaskWithADirectoryListsThatDirectoryWithBareNames) {
  scratch.MakeDirectory("ART");
  scratch.Write("ART/P.ANS", "p");
  scratch.Write("ART/Q.ANS", "q");
  scratch.Write("HERE.ANS");
  const std::string art = scratch.Path() + "/ART";
  for (const std::string& mask : {std::string("ART/*.ANS"), std::string("ART\\*.ANS"), std::string("ART/../ART/*.ans"),
                                  art + "/*.ans", art + "\\*.ans"}) {
    ScanDirectory(mask, *table, count);
    ASSERT_EQ(count, 2) << mask;
    EXPECT_EQ(Sorted(Names(*table, count)), (std::vector<std::string>{"P.ANS", "Q.ANS"})) << mask;
  }
  // A relative directory is remembered whole: the names still open after
  // the current directory has changed.
  ScanDirectory("ART/*.ANS", *table, count);
  // The relative mask no longer leads to ART from here, so the files open only if the table holds
  // the full directory.
  ASSERT_EQ(chdir("/"), 0);
  for (int i = 1; i <= count; ++i) {
    const std::string name(FileTableName(*table, i));
    EXPECT_EQ(ReadWhole(FileTablePath(*table, i)), name == "P.ANS" ? "p" : "q");
  }
}

TEST_F(ScanDirectoryTest, AHugeDirectoryGivesItsFirstNamesUpToTheCapacityAndCountsTheRest) {
  constexpr int kFiles = 20000;
  char name[32];
  for (int i = 0; i < kFiles; ++i) {
    // Odd numbers get lower case and even ones upper: F00000.ANS, f00001.ans, F00002.ANS. With
    // case ignored and five digits throughout, name order is number order; a byte order would put
    // all the capitals first.
    std::snprintf(name, sizeof name, i % 2 ? "f%05d.ans" : "F%05d.ANS", i);
    std::ofstream(name).put('x');
  }
  scratch.Write("other.txt");
  ScanDirectory("*.ans", *table, count);
  ASSERT_EQ(count, kFileTableCapacity);
  // other.txt does not match the mask, so it must not be counted among the names left out.
  EXPECT_EQ(table->unlisted, static_cast<std::uint64_t>(kFiles - kFileTableCapacity));
  std::vector<std::string> first;
  for (int i = 0; i < kFileTableCapacity; ++i) {
    std::snprintf(name, sizeof name, i % 2 ? "f%05d.ans" : "F%05d.ANS", i);
    first.emplace_back(name);
  }
  EXPECT_EQ(Names(*table, count), first);

  // A scan that fits counts nothing left out.
  ScanDirectory("F0000?.ans", *table, count);
  // The one wildcard character stands for the last digit, 0 to 9, which gives ten names.
  EXPECT_EQ(count, 10);
  // The same table held a count above zero after the scan before, so this also shows that a new
  // scan resets it.
  EXPECT_EQ(table->unlisted, 0u);
}

// Names of every kind, more than twice the capacity, in the directory's
// order: the first of them in the order of the plain comparison of names.
TEST_F(ScanDirectoryTest, ARandomHugeDirectoryGivesItsFirstNamesInNameOrder) {
  const std::size_t files = 2 * kFileTableCapacity + 900;
  // The sums below need distinct names that the mask takes: a repeated name would write one file
  // twice and leave fewer to find.
  std::vector<std::string> names = MadeNames(22, files);
  for (const std::string& name : names) scratch.Write(name);
  ScanDirectory("*.*", *table, count);
  // Sorting all the names and then cutting the list gives the expected result without relying on
  // how the scan chooses what to keep.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return ComesBefore(a, b); });
  names.resize(kFileTableCapacity);
  ASSERT_EQ(count, kFileTableCapacity);
  EXPECT_EQ(table->unlisted, files - kFileTableCapacity);
  EXPECT_EQ(Names(*table, count), names);
}

}  // namespace
