#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/name_order.h"
#include "state/file_table.h"

namespace {

// Each name comes before the next one.
const std::vector<std::string> kInOrder = {
    "1.ans", "10.ans", "9.ans",
    "A.ANS", "A.ans", "a.Ans", "a.ans",  // equal but for case: upper case first
    "abc.ans", "ABCD.ans", "abcd.ans",  // a name before its longer forms
    "art_x.ans", "arta.ans",            // "_" before the letters, as lower case
    "cafe.ans", "caf\xC3\xA9.ans",      // characters, not bytes
    "caf\xE9.ans",                      // a byte that is no UTF-8 after every character
    "Z.ans", "\xC3\x89t\xC3\xA9.ans"};

TEST(NameOrder, IsTotalWithCaseOnlyBreakingTies) {
  for (std::size_t i = 0; i < kInOrder.size(); ++i) {
    EXPECT_FALSE(ComesBefore(kInOrder[i], kInOrder[i])) << kInOrder[i];
    for (std::size_t j = i + 1; j < kInOrder.size(); ++j) {
      EXPECT_TRUE(ComesBefore(kInOrder[i], kInOrder[j])) << kInOrder[i] << " before " << kInOrder[j];
      EXPECT_FALSE(ComesBefore(kInOrder[j], kInOrder[i])) << kInOrder[j] << " after " << kInOrder[i];
    }
  }
}

TEST(NameOrder, MergingKeepsTheFirstNamesAndCountsTheOthers) {
  FileNameTable* table = NewFileTable();
  FileNameTable* more = NewFileTable();
  ResetFileTable(*table, "/d");
  ResetFileTable(*more, "/d");
  char name[16];
  for (int i = 0; i < kFileTableCapacity; ++i) {
    std::snprintf(name, sizeof name, "n%05d", 2 * i + 1);  // the odd numbers
    AddFileName(*table, name);
  }
  for (int i = 0; i < 10; ++i) {
    std::snprintf(name, sizeof name, "n%05d", 18 - 2 * i);  // 18, 16, ... 0
    AddFileName(*more, name);
  }
  MergeFileTables(*table, *more);
  EXPECT_EQ(FileTableSize(*table), kFileTableCapacity);
  EXPECT_EQ(FileTableSize(*more), 0);
  EXPECT_EQ(table->unlisted, 10u);
  for (int i = 1; i <= 20; ++i) {
    std::snprintf(name, sizeof name, "n%05d", i - 1);
    EXPECT_EQ(FileTableName(*table, i), name);
  }
  std::snprintf(name, sizeof name, "n%05d", 2 * (kFileTableCapacity - 10) - 1);
  EXPECT_EQ(FileTableName(*table, kFileTableCapacity), name);
  FreeFileTable(table);
  FreeFileTable(more);
}

}  // namespace
