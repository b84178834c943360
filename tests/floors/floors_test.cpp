// The floors of src/: the project's own table holds for every #include of
// src/, and the check finds each kind of fault in a small tree that has it,
// naming the file and the line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "floors_check.h"

namespace fs = std::filesystem;

namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

TEST(FloorsTest, EveryIncludeOfSrcKeepsToTheTable) {
  const fs::path source = ANSISCOPE_SOURCE_DIR;
  const FloorTable table = ReadFloorTable(source / "src/floors.txt", "src/floors.txt");
  ASSERT_TRUE(table.faults.empty()) << Lines(table.faults);
  ASSERT_FALSE(table.rows.empty());

  const IncludeReport report = CheckIncludes(table, source / "src");
  EXPECT_TRUE(report.faults.empty()) << report.faults.size() << " faults:\n" << Lines(report.faults);
  // Every row has files of its own, and the check read their includes: a
  // reader that found nothing would pass nothing.
  EXPECT_TRUE(report.emptyRows.empty()) << "rows without a file:\n" << Lines(report.emptyRows);
  EXPECT_GT(report.files, 2 * static_cast<int>(table.rows.size()));
  EXPECT_GT(report.includes, report.files);
}

// A tree of its own: src/floors.txt and the files under src/.
class FloorsTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ansiscope-floors-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "src");
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& relative, const std::string& text) {
    const fs::path path = root_ / "src" / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  FloorTable Table() { return ReadFloorTable(root_ / "src/floors.txt", "src/floors.txt"); }
  IncludeReport Check() { return CheckIncludes(Table(), root_ / "src"); }

  // Floors: pc/base at the ground, pc/low and side on it, top on pc/low,
  // main.cpp on top.
  void WriteHouse() {
    Write("floors.txt",
          "# floor folder links\n"
          "1 pc/base\n"
          "2 pc/low  pc/base\n"
          "2 side    pc/base\n"
          "3 top     pc/low\n"
          "4 main.cpp top side\n");
    Write("pc/base/base.h", "#pragma once\n");
    Write("pc/low/low.h", "#pragma once\n#include \"pc/base/base.h\"\n");
    Write("side/side.h", "#pragma once\n");
    Write("top/top.h", "#pragma once\n");
    Write("main.cpp", "#include \"top/top.h\"\n#include \"side/side.h\"\n#include <vector>\n");
  }

  fs::path root_;
};

TEST_F(FloorsTree, AHouseThatKeepsToItsFloorsHasNoFault) {
  WriteHouse();
  Write("top/top.cpp",
        "#include \"top/top.h\"\n"          // its own folder
        "#include \"pc/low/low.h\"\n"       // a folder it links
        "#include \"pc/base/base.h\"\n"     // through the one it links
        "#include <SDL2/SDL.h>\n"           // not the project's
        "// #include is a word in a comment\n");
  const IncludeReport report = Check();
  EXPECT_TRUE(Table().faults.empty()) << Lines(Table().faults);
  EXPECT_TRUE(report.faults.empty()) << Lines(report.faults);
  EXPECT_TRUE(report.emptyRows.empty()) << Lines(report.emptyRows);
  EXPECT_EQ(report.files, 6);
  EXPECT_EQ(report.includes, 6);
}

TEST_F(FloorsTree, EachWrongIncludeIsNamedByItsFileAndLine) {
  struct Case {
    const char* name;
    const char* line;  // the second line of pc/low/low.cpp
    const char* fault;
  };
  const Case cases[] = {
      {"upward", "#include \"top/top.h\"",
       "src/pc/low/low.cpp:2: pc/low (floor 2) includes top, on floor 3: a folder includes only folders on floors "
       "below its own"},
      {"on its own floor", "#include \"side/side.h\"",
       "src/pc/low/low.cpp:2: pc/low (floor 2) includes side, on floor 2: a folder includes only folders on floors "
       "below its own"},
      {"upward in angle brackets", "#include <top/top.h>",
       "src/pc/low/low.cpp:2: pc/low (floor 2) includes top, on floor 3: a folder includes only folders on floors "
       "below its own"},
      {"from beside it, without a folder", "#include \"low.h\"",
       "src/pc/low/low.cpp:2: \"low.h\" names no folder of the floors table; an include names the header's folder"},
      {"by a path that is no folder", "#include \"pc/low.h\"",
       "src/pc/low/low.cpp:2: \"pc/low.h\" names no folder of the floors table; an include names the header's "
       "folder"},
      {"a program's file", "#include \"main.cpp/x.h\"",
       "src/pc/low/low.cpp:2: \"main.cpp/x.h\" names no folder of the floors table; an include names the header's "
       "folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHouse();
    Write("pc/low/low.cpp", std::string("#include \"pc/low/low.h\"\n") + c.line + "\n");
    const IncludeReport report = Check();
    EXPECT_EQ(report.faults, std::vector<std::string>{c.fault});
  }
}

TEST_F(FloorsTree, AFolderBelowThatItDoesNotLinkIsNoFolderToInclude) {
  WriteHouse();
  Write("top/top.cpp", "#include \"top/top.h\"\n\n#include \"side/side.h\"\n");
  EXPECT_EQ(Check().faults, std::vector<std::string>{"src/top/top.cpp:3: top includes side, which it does not link "
                                                     "(it links pc/low)"});
}

TEST_F(FloorsTree, AFileInNoFolderOfTheTableIsNamed) {
  WriteHouse();
  // Neither pc/ itself nor a folder under a folder is a row: no library
  // would build them.
  Write("pc/stray.cpp", "#include \"pc/base/base.h\"\n");
  Write("pc/low/deeper/deep.cpp", "#include \"pc/base/base.h\"\n");
  EXPECT_EQ(Check().faults,
            (std::vector<std::string>{
                "src/pc/low/deeper/deep.cpp: stands in no folder of the floors table, so no library builds it",
                "src/pc/stray.cpp: stands in no folder of the floors table, so no library builds it"}));
}

TEST_F(FloorsTree, ATableThatLinksUpwardOrAnUnknownFolderIsNamedByItsLine) {
  Write("floors.txt",
        "1 base\n"
        "2 low base top\n"
        "2 side low\n"
        "3 top base\n"
        "3 top\n"
        "x broken\n");
  EXPECT_EQ(Table().faults, (std::vector<std::string>{
                                "src/floors.txt:2: low links top, which has no row above this one",
                                "src/floors.txt:3: side (floor 2) links low, which is not on a floor below (floor 2)",
                                "src/floors.txt:5: top has a row already",
                                "src/floors.txt:6: a row is a floor number, a folder and the folders it links",
                            }));
}

}  // namespace
