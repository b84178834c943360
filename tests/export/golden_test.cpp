// The pictures of the bundled samples stay exactly as they were: the
// stored ones (tests/export/golden/, readable as pictures in review) are
// made again, the same twice in a row. A picture whose bytes differ from
// the stored one (the encoder changed since it was stored) must decode to
// the same size, palette and pixels; the stored pictures are never made
// again to suit the code. A new sample needs its picture stored too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture_check.h"
#include "support/scripted_console.h"

namespace {

class GoldenPictureTest : public ScriptedConsoleTest {};

// "" when the two pictures show the same, otherwise how they differ.
std::string PictureDifference(const DecodedPng& made, const DecodedPng& stored) {
  if (made.width != stored.width || made.height != stored.height) {
    return "the size is " + std::to_string(made.width) + " x " + std::to_string(made.height) + ", not " +
           std::to_string(stored.width) + " x " + std::to_string(stored.height);
  }
  if (made.bitDepth != stored.bitDepth || made.colourType != stored.colourType) return "the pixel format differs";
  if (made.palette.size() != stored.palette.size()) return "the palette's size differs";
  for (std::size_t i = 0; i < made.palette.size(); ++i) {
    if (made.palette[i] != stored.palette[i]) return "palette colour " + std::to_string(i) + " differs";
  }
  for (int y = 0; y < made.height; ++y) {
    for (int x = 0; x < made.width; ++x) {
      if (made.At(x, y) != stored.At(x, y)) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(made.At(x, y)) +
               ", not " + std::to_string(stored.At(x, y));
      }
    }
  }
  return "";
}

TEST_F(GoldenPictureTest, TheSamplesDrawAsTheStoredPictures) {
  struct Case {
    std::string sample;
    int mode;
    bool tall;
    std::string golden;
  };
  const std::filesystem::path source(ANSISCOPE_SOURCE_DIR);
  // Every piece of the samples, in the default mode, and two more ways.
  std::vector<Case> cases = {{"scroller.ans", 3, true, "scroller.ans.tall.png"},
                             {"tall50.ans", 259, false, "tall50.ans.80x50.png"}};
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(source / "samples")) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".ans" || ext == ".cap") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) cases.push_back({name, 3, false, name + ".png"});
  EXPECT_GE(names.size(), 8u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    PictureRequest request;
    request.input = (source / "samples" / c.sample).string();
    request.mode = c.mode;
    request.tall = c.tall;
    const DrawnFile first = DrawFile(request);
    ASSERT_TRUE(first.result.drawn) << first.result.reason;
    EXPECT_EQ(DrawFile(request).bytes, first.bytes) << "two runs differ";
    const std::filesystem::path stored = source / "tests/export/golden" / c.golden;
    ASSERT_TRUE(std::filesystem::exists(stored)) << "no stored picture for this sample";
    const std::string golden = ReadWholeFile(stored.string());
    if (first.bytes == golden) continue;
    DecodedPng storedPng;
    std::string error;
    ASSERT_TRUE(DecodePng(golden, storedPng, error)) << "the stored picture does not decode: " << error;
    if (const std::string difference = PictureDifference(first.png, storedPng); !difference.empty()) {
      const std::string made = (std::filesystem::path(testing::TempDir()) / c.golden).string();
      std::ofstream(made, std::ios::binary) << first.bytes;
      ADD_FAILURE() << "the picture differs from the stored one (" << difference << "); this run's is " << made;
    }
  }
}

}  // namespace
