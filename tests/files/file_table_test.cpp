/*
 * Checks the table of file names through its functions alone, except for one look at the name
 * block. Names are numbered from 1, a path joins the directory given at the reset to a name, and a
 * full table refuses more.
 */
#include <gtest/gtest.h>

#include <string>

#include "state/file_table.h"

namespace {

TEST(FileTable, KeepsWholeNamesAndOpensThemFromTheirDirectory) {
  FileNameTable* table = NewFileTable();
  ResetFileTable(*table, "/srv/art");
  const std::string longName(200, 'x');
  ASSERT_TRUE(AddFileName(*table, "A.ANS"));
  ASSERT_TRUE(AddFileName(*table, longName + ".ans"));
  // The length is given because the bare literal would end at its NUL, after three characters.
  ASSERT_TRUE(AddFileName(*table, std::string("nul\0in", 6)));
  EXPECT_EQ(FileTableSize(*table), 3);
  EXPECT_EQ(FileTableName(*table, 1), "A.ANS");
  EXPECT_EQ(FileTableName(*table, 2), longName + ".ans");
  EXPECT_EQ(FileTableName(*table, 3), std::string("nul\0in", 6));
  EXPECT_EQ(FileTablePath(*table, 1), "/srv/art/A.ANS");
  // 0 and 4 lie just outside the valid numbers 1 to 3.
  EXPECT_EQ(FileTableName(*table, 0), "");
  EXPECT_EQ(FileTableName(*table, 4), "");

  ResetFileTable(*table, "/");
  EXPECT_EQ(FileTableSize(*table), 0);
  ASSERT_TRUE(AddFileName(*table, "B.ANS"));
  EXPECT_EQ(FileTablePath(*table, 1), "/B.ANS");
  FreeFileTable(table);
  EXPECT_EQ(table, nullptr);
}

TEST(FileTable, HoldsItsCapacityWithoutMovingAndRefusesMore) {
  FileNameTable* table = NewFileTable();
  ResetFileTable(*table, "/d");
  const std::string name(255, 'n');
  AddFileName(*table, name);
  // Taken after the first name is in, so that there is a block to compare with.
  const char* block = table->names.data();
  for (int i = 2; i <= kFileTableCapacity; ++i) ASSERT_TRUE(AddFileName(*table, name)) << i;
  EXPECT_EQ(table->names.data(), block) << "the name block was moved while it filled";
  EXPECT_FALSE(AddFileName(*table, "one.too.many"));
  EXPECT_EQ(FileTableSize(*table), kFileTableCapacity);
  EXPECT_EQ(FileTableName(*table, kFileTableCapacity), name);
  FreeFileTable(table);
}

}  // namespace
