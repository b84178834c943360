// One file into one PNG file: the name it gets, never replacing a picture
// unless asked, and no half-written picture left behind by any failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "export/export_picture.h"
#include "files/scratch_directory.h"
#include "picture_check.h"
#include "support/scripted_console.h"

namespace {

// Gives the bare names of the directory's entries, hidden ones included but without descending
// into subdirectories, so a stray temporary file of any name shows up when two sets are compared.
std::set<std::string> Names(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename().string());
  return names;
}

// The input's extension stays in the picture's name, so x.ans and x.cap in one directory get
// different pictures. An output directory replaces the input's directory, with or without a
// trailing slash.
TEST(PictureNameTest, TheWholeFileNameAndPng) {
  struct Case {
    const char* input;
    const char* outDir;
    const char* name;
  };
  const std::vector<Case> cases = {
      {"x.ans", "", "x.ans.png"},
      {"x.cap", "", "x.cap.png"},
      {"art/x.ans", "", "art/x.ans.png"},
      {"/abs/art/README", "", "/abs/art/README.png"},
      {"art/x.ans", "out", "out/x.ans.png"},
      {"art/x.ans", "out/", "out/x.ans.png"},
      {"x.ans", "/tmp/pictures", "/tmp/pictures/x.ans.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureNameFor(c.input, c.outDir), c.name) << c.input << " " << c.outDir;
}

// The tests use relative names, so they count on the scratch directory being the working directory
// while `dir` lives. One PngWriter serves all of a test's exports, so its reuse after a failed or
// finished picture is covered too.
class ExportPictureTest : public ScriptedConsoleTest {
 protected:
  ExportResult Export(const std::string& input, bool force = false, const std::string& outDir = "") {
    ExportOptions options;
    options.force = force;
    options.outDir = outDir;
    return ExportPicture(input, options, TestFonts(), png);
  }
  ScratchDirectory dir;
  PngWriter png;
};

TEST_F(ExportPictureTest, AnExistingPictureIsReplacedOnlyWithForce) {
  dir.Write("art.ans", "\033[0;1;31mred\r\n");
  dir.Write("art.ans.png", "an older picture");
  ExportResult result = Export("art.ans");
  EXPECT_FALSE(result.written);
  EXPECT_NE(result.failure.find("art.ans.png exists"), std::string::npos) << result.failure;
  EXPECT_EQ(ReadWholeFile("art.ans.png"), "an older picture");

  result = Export("art.ans", true);
  ASSERT_TRUE(result.written) << result.failure;
  DecodedPng decoded;
  std::string error;
  EXPECT_TRUE(DecodePng(ReadWholeFile("art.ans.png"), decoded, error)) << error;
  // The exact set also proves that neither the refused export nor the forced one left a temporary
  // file.
  EXPECT_EQ(Names("."), (std::set<std::string>{"art.ans", "art.ans.png"}));

  // A link in the picture's place is not written through, even with force.
  dir.Write("target", "kept");
  std::filesystem::remove("art.ans.png");
  std::filesystem::create_symlink("target", "art.ans.png");
  // The link itself counts as an existing picture, so without force it is refused like a regular
  // file.
  EXPECT_FALSE(Export("art.ans").written);
  ASSERT_TRUE(Export("art.ans", true).written);
  EXPECT_EQ(ReadWholeFile("target"), "kept");
  // Force swaps the link for a regular file: the name now holds the picture and the link's old
  // target keeps its content.
  EXPECT_FALSE(std::filesystem::is_symlink("art.ans.png"));
}

TEST_F(ExportPictureTest, TheNewPictureHasTheModeTheUmaskAllows) {
  dir.Write("a.ans", "a\r\n");
  ExportOptions options;
  // 027 takes write from the group and everything from others: 0666 & ~027 = 0640.
  options.umask = 027;
  ASSERT_TRUE(ExportPicture("a.ans", options, TestFonts(), png).written);
  struct stat info;
  ASSERT_EQ(stat("a.ans.png", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(ExportPictureTest, BadInputFailsWithAReasonAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    const char* input;
    const char* outDir;
    bool written;
    const char* reason;
  };
  dir.Write("empty.ans", "");
  dir.MakeDirectory("folder.ans");
  // Nobody opens this FIFO for writing, so an ordinary blocking open for reading would hang the
  // test instead of failing it.
  ASSERT_EQ(mkfifo((dir.Path() + "/pipe.ans").c_str(), 0600), 0);
  std::string noise;
  // A fixed seed gives the same 200000 bytes on every run. The unsigned product wraps, and bits 16
  // to 23 are taken because the low bits of such a generator repeat quickly.
  unsigned seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(seed >> 16));
  }
  dir.Write("noise.ans", noise);
  dir.Write("good.ans", "good\r\n");
  dir.Write("file", "not a directory");
  const std::vector<Case> cases = {
      {"a file that is not there", "missing.ans", "", false, "cannot open it: No such file"},
      {"a directory", "folder.ans", "", false, "Is a directory"},
      {"a FIFO", "pipe.ans", "", false, "not a regular file"},
      {"an empty file", "empty.ans", "", false, "empty"},
      {"random bytes are art like any other", "noise.ans", "", true, ""},
      {"an output directory that is not there", "good.ans", "nowhere", false, "cannot write into nowhere"},
      {"an output directory that is a file", "good.ans", "file", false, "cannot write into file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, because the picture made from noise.ans stays for the cases after
    // it.
    const std::set<std::string> before = Names(".");
    const ExportResult result = Export(c.input, false, c.outDir);
    EXPECT_EQ(result.written, c.written) << result.failure;
    EXPECT_NE(result.failure.find(c.reason), std::string::npos) << result.failure;
    std::set<std::string> after = Names(".");
    if (c.written) {
      // Erasing the expected picture proves it was made, and leaves a set that must equal the one
      // from before.
      EXPECT_EQ(after.erase(std::string(c.input) + ".png"), 1u);
    }
    EXPECT_EQ(after, before) << "a failure left a file behind";
  }
}

}  // namespace
