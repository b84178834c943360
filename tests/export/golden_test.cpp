// The pictures of the bundled samples stay exactly as they were: the
// stored ones (tests/export/golden/, readable as pictures in review) are
// made again byte for byte, twice in a row.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture_check.h"
#include "support/scripted_console.h"

namespace {

class GoldenPictureTest : public ScriptedConsoleTest {};

TEST_F(GoldenPictureTest, TheSamplesDrawAsTheStoredPictures) {
  struct Case {
    const char* sample;
    int mode;
    bool tall;
    const char* golden;
  };
  const std::vector<Case> cases = {
      {"welcome.ans", 3, false, "welcome.ans.png"},   {"skyline.ans", 3, false, "skyline.ans.png"},
      {"scroller.ans", 3, false, "scroller.ans.png"}, {"tall50.ans", 3, false, "tall50.ans.png"},
      {"small40.ans", 3, false, "small40.ans.png"},   {"tune.ans", 3, false, "tune.ans.png"},
      {"gallery.cap", 3, false, "gallery.cap.png"},   {"scroller.ans", 3, true, "scroller.ans.tall.png"},
      {"tall50.ans", 259, false, "tall50.ans.80x50.png"},
  };
  const std::filesystem::path source(ANSISCOPE_SOURCE_DIR);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    PictureRequest request;
    request.input = (source / "samples" / c.sample).string();
    request.mode = c.mode;
    request.tall = c.tall;
    const DrawnFile first = DrawFile(request);
    ASSERT_TRUE(first.result.drawn) << first.result.reason;
    EXPECT_EQ(DrawFile(request).bytes, first.bytes) << "two runs differ";
    const std::string golden = ReadWholeFile((source / "tests/export/golden" / c.golden).string());
    if (first.bytes != golden) {
      const std::string made = (std::filesystem::path(testing::TempDir()) / c.golden).string();
      std::ofstream(made, std::ios::binary) << first.bytes;
      ADD_FAILURE() << "the picture differs from the stored one; this run's is " << made;
    }
  }
}

}  // namespace
