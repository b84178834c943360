/*
 * Follows a command line from its words to the folder the program starts in. ReadCommandLine sorts
 * the words into an action with a path or a list of files, or into a one-line usage error.
 * FindStartPlace splits a path into a directory and a file name, and EnterStartPlace then makes
 * that directory current. The tests of the last two work in a temporary directory, and since the
 * current directory belongs to the whole process, they put it back afterwards.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ansi/file_test_support.h"
#include "platform/machine/folder.h"
#include "support/zip_writer.h"

namespace {

namespace fs = std::filesystem;

// Each row gives the whole expected result. For {"--info", "--", "-odd.ans", "--"} the first "--"
// is dropped as the end of the options and the second stays as a file name, so rest is
// {"-odd.ans", "--"}.
TEST(CommandLineTest, ReadsTheWords) {
  struct Case {
    std::vector<std::string> words;
    StartAction action;
    std::string path;
    std::string errorStart;  // the start of the usage error, if any
    std::vector<std::string> rest = {};
  };
  const Case cases[] = {
      {{}, StartAction::Menu, "", ""},
      {{"art"}, StartAction::Menu, "art", ""},
      {{"samples/welcome.ans"}, StartAction::Menu, "samples/welcome.ans", ""},
      {{"--help"}, StartAction::Help, "", ""},
      {{"-h"}, StartAction::Help, "", ""},
      {{"--version"}, StartAction::Version, "", ""},
      {{"-V"}, StartAction::Version, "", ""},
      // "--" ends the options: a name may then begin with "-".
      {{"--", "-odd.ans"}, StartAction::Menu, "-odd.ans", ""},
      {{"--", "--help"}, StartAction::Menu, "--help", ""},
      {{"-"}, StartAction::Menu, "-", ""},
      {{"--nope"}, StartAction::Usage, "", "unknown option '--nope'"},
      {{"-x"}, StartAction::Usage, "", "unknown option '-x'"},
      {{"--png", "a.ans"}, StartAction::Usage, "", "unknown option '--png'"},
      {{"--help", "art"}, StartAction::Usage, "", "'--help' takes no other arguments"},
      {{"art", "--version"}, StartAction::Usage, "", "'--version' takes no other arguments"},
      {{"one", "two"}, StartAction::Usage, "", "give one directory or file, not 2"},
      {{""}, StartAction::Usage, "", "an empty name"},
      {{"--\x1b]0;title\x07"}, StartAction::Usage, "", "unknown option '--\\x1B]0;title\\x07'"},
      // --info reads every word after it as a file.
      {{"--info", "a.ans"}, StartAction::Info, "", "", {"a.ans"}},
      {{"--info", "a.ans", "b dir/c.ice"}, StartAction::Info, "", "", {"a.ans", "b dir/c.ice"}},
      {{"--info", "--", "-odd.ans", "--"}, StartAction::Info, "", "", {"-odd.ans", "--"}},
      {{"--info", "-"}, StartAction::Info, "", "", {"-"}},
      {{"--info"}, StartAction::Usage, "", "'--info' needs at least one FILE"},
      {{"--info", "--"}, StartAction::Usage, "", "'--info' needs at least one FILE"},
      {{"--info", "a.ans", "--help"}, StartAction::Usage, "", "'--info' takes no option '--help'"},
      {{"--info", ""}, StartAction::Usage, "", "an empty name"},
      {{"a.ans", "--info"}, StartAction::Usage, "", "'--info' comes before the files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const CommandLine line = ReadCommandLine(c.words);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.path, c.path);
    EXPECT_EQ(line.rest, c.rest);
    // Only the beginning is compared, so the advice after it can be reworded. Where no error is
    // expected this compares nothing, and the next check is the one that demands an empty error.
    EXPECT_EQ(line.error.substr(0, c.errorStart.size()), c.errorStart);
    EXPECT_EQ(line.error.empty(), c.errorStart.empty());
    if (!line.error.empty()) {
      EXPECT_EQ(line.error.find('\n'), std::string::npos) << "one line";
      EXPECT_NE(line.error.find("--help"), std::string::npos) << "points to the help";
    }
  }
}

TEST(CommandLineTest, HelpAndVersionEndInALineEnd) {
  const std::string help = HelpText();
  // A search backwards from position 0 can only match at 0, so this tests what the text starts
  // with.
  EXPECT_EQ(help.rfind("Usage: ansiscope [DIR | ARCHIVE | FILE]\n", 0), 0u);
  EXPECT_EQ(help.back(), '\n');
  EXPECT_NE(help.find("--version"), std::string::npos);
  EXPECT_NE(help.find("ansiscope --info FILE...\n"), std::string::npos);
  EXPECT_EQ(VersionText(), "ansiscope " + std::string(kProgramVersion) + "\n");
}

class StartPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    home_ = here;
    std::string pattern = (fs::path(testing::TempDir()) / "ansiscope-start-XXXXXX").string();
    // mkdtemp writes the generated name over the X's in place, so pattern holds the real path only
    // after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Searchable, so that the unreadable cases can be run as another user.
    fs::permissions(dir_, fs::perms(0755));
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // Leaves the temporary directory before it is deleted; otherwise the next test would begin in
    // a directory that no longer exists.
    ASSERT_EQ(chdir(home_.c_str()), 0);
    std::error_code ignored;
    for (auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
      // A test may have taken away the owner's rights, as with the directory "closed". The
      // iterator goes into a directory only when it advances, after this body has run, so the
      // rights are back in time.
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(dir_, ignored);
  }
  // The stream is a temporary that closes at the end of its statement, so the content is written
  // before the permissions change. Setting them afterwards makes the umask irrelevant and lets a
  // file with mode 0 have content.
  void Write(const std::string& name, const std::string& content, fs::perms perms = fs::perms(0644)) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
    fs::permissions(dir_ + "/" + name, perms);
  }
  std::string home_, dir_;
};

// A directory comes back as it was typed, trailing slash included. For a file the last part is
// split off, so "top.ans" gives the directory "." and the file "top.ans". A folder inside an
// archive is treated like a real one.
TEST_F(StartPlaceTest, FindsTheDirectoryAndTheFile) {
  fs::create_directories(dir_ + "/art/inner");
  fs::permissions(dir_ + "/art", fs::perms(0755));
  fs::permissions(dir_ + "/art/inner", fs::perms(0755));
  Write("art/picture.ans", "x");
  Write("art/shot.CAP", std::string(4000, ' '));
  Write("top.ans", "x");
  Write("secret.ans", "x", fs::perms(0));
  fs::create_directories(dir_ + "/closed");
  fs::permissions(dir_ + "/closed", fs::perms(0));
  ASSERT_EQ(::mkfifo((dir_ + "/pipe.ans").c_str(), 0644), 0);
  ZipWriter zip;
  zip.Add({"sub/IN.ANS", "x"});
  zip.Add({"SHOT.CAP", std::string(4000, ' ')});
  Write("pack.zip", zip.Bytes());
  // The content decides, not the extension: this file opens with the zip signature and is refused
  // as damaged, while "text.zip" below has no signature and counts as an ordinary file.
  Write("damaged.zip", "PK\x03\x04" + std::string(100, '\x7f'));
  Write("text.zip", "no archive");
  struct Case {
    std::string path;
    bool found;
    std::string directory, file;
    bool capture;
    std::string errorStart;
  };
  const Case cases[] = {
      {"art", true, "art", "", false, ""},
      {dir_ + "/art/inner/", true, dir_ + "/art/inner/", "", false, ""},
      {"art/picture.ans", true, "art", "picture.ans", false, ""},
      {"art/shot.CAP", true, "art", "shot.CAP", true, ""},
      {"top.ans", true, ".", "top.ans", false, ""},
      {dir_ + "/top.ans", true, dir_, "top.ans", false, ""},
      {"missing.ans", false, "", "", false, "cannot open 'missing.ans': No such file or directory"},
      {"art/picture.ans/", false, "", "", false, "cannot open 'art/picture.ans/': Not a directory"},
      {"secret.ans", false, "", "", false, "cannot open 'secret.ans': Permission denied"},
      {"closed", false, "", "", false, "cannot open 'closed': Permission denied"},
      {"pipe.ans", false, "", "", false, "'pipe.ans' is neither a file nor a directory"},
      {"gone\x1b[2J.ans", false, "", "", false, "cannot open 'gone\\x1B[2J.ans'"},
      {"pack.zip", true, "pack.zip", "", false, ""},
      {"pack.zip/sub", true, "pack.zip/sub", "", false, ""},
      {"pack.zip/sub/IN.ANS", true, "pack.zip/sub", "IN.ANS", false, ""},
      {dir_ + "/pack.zip/SHOT.CAP", true, dir_ + "/pack.zip", "SHOT.CAP", true, ""},
      {"pack.zip/NONE.ANS", false, "", "", false, "cannot open 'pack.zip/NONE.ANS': No such file or directory"},
      {"damaged.zip", false, "", "", false, "cannot open 'damaged.zip': damaged archive"},
      {"text.zip", true, ".", "text.zip", false, ""},
  };
  // File permissions bind nobody as root: look as an ordinary user.
  Unprivileged user;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.path));
    StartPlace place;
    std::string error;
    ASSERT_EQ(FindStartPlace(c.path, place, error), c.found) << error;
    if (!c.found) {
      EXPECT_EQ(error.substr(0, c.errorStart.size()), c.errorStart);
      EXPECT_EQ(error.find('\n'), std::string::npos);
      continue;
    }
    EXPECT_EQ(place.directory, c.directory);
    EXPECT_EQ(place.file, c.file);
    EXPECT_EQ(place.capture, c.capture);
  }
}

TEST_F(StartPlaceTest, EnteringMakesTheDirectoryCurrent) {
  fs::create_directories(dir_ + "/art");
  Write("art/picture.ans", "x");
  StartPlace place;
  std::string error;
  ASSERT_TRUE(FindStartPlace(dir_ + "/art/picture.ans", place, error)) << error;
  ASSERT_TRUE(EnterStartPlace(place, error)) << error;
  EXPECT_EQ(fs::current_path(), fs::path(dir_) / "art");
  // place.file is a bare name, so it is found only because its directory is now current.
  EXPECT_TRUE(fs::exists(place.file));
  // A directory that went away between the look and the entering.
  place.directory = dir_ + "/gone";
  EXPECT_FALSE(EnterStartPlace(place, error));
  EXPECT_EQ(error.rfind("cannot enter '" + dir_ + "/gone': ", 0), 0u) << error;
}

// An archive is entered as a directory; the working directory is the real
// one that holds it.
TEST_F(StartPlaceTest, EnteringAnArchiveMakesItsFolderCurrent) {
  ZipWriter zip;
  zip.Add({"sub/IN.ANS", "x"});
  Write("pack.zip", zip.Bytes());
  StartPlace place;
  std::string error;
  ASSERT_TRUE(FindStartPlace("pack.zip/sub/IN.ANS", place, error)) << error;
  ASSERT_TRUE(EnterStartPlace(place, error)) << error;
  // The two notions of a current folder part here: CurrentFolder goes on into the archive, while
  // the process stays in the real directory. Both are compared with the canonical path, since the
  // temporary directory may be reached through a symbolic link.
  EXPECT_EQ(CurrentFolder(), fs::canonical(dir_).string() + "/pack.zip/sub");
  EXPECT_EQ(fs::current_path(), fs::canonical(dir_));
  // Goes back to a real folder, so the archive is not still entered when the test ends.
  EXPECT_EQ(EnterFolder(dir_), 0);
}

}  // namespace
