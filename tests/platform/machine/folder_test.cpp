/*
 * Checks that archives can be used as folders: recognised by their first bytes, listed, read,
 * nested and entered by path. The tests build packs with real archivers or with ZipWriter, write
 * them to a temporary directory and compare names, bytes and error codes. A path such as
 * pack.zip/sub/B.ANS runs through the archive file into its members, and some calls take the
 * archive's bytes from memory instead. The current folder is shared by the whole process and may
 * lie inside an archive, so the fixture restores it after each test.
 */
#include "platform/machine/folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/archive_tools.h"
#include "platform/machine/archive_format.h"
#include "platform/machine/open_for_reading.h"
#include "support/zip_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class FolderTest : public ::testing::Test {
 protected:
  // Remembers the working directory before a test can change it. mkdtemp replaces the X's in the
  // buffer it is given, so the pattern must be a writable string, and it holds the real name
  // afterwards.
  void SetUp() override {
    char here[PATH_MAX];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    home_ = here;
    std::string pattern = (fs::path(testing::TempDir()) / "ansiscope_folder_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Leaves the temporary directory before deleting it, and also leaves an archive that a test
    // has entered, so the next test starts from a real folder.
    EXPECT_EQ(EnterFolder(home_), 0);
    // With an error code remove_all reports a failure here instead of throwing, so a failed
    // clean-up does not fail the test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Only joins names, so the result may also point to a member inside an archive or to nothing at
  // all.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    fs::create_directories((dir_ / name).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when Write
    // returns.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  static std::vector<std::string> Listed(const std::string& path, int& error) {
    std::vector<std::string> names;
    // The callback receives a view, so each name is copied into a string that outlives the call.
    error = ListArchiveFolder(path, [&](std::string_view name) { names.emplace_back(name); });
    return names;
  }

  std::string home_;
  fs::path dir_;
};

TEST(ArchiveFormatTest, FirstBytesTellTheFormat) {
  std::string tar(512, '\0');
  // The tar mark stands at offset 257 of the 512-byte header, far from the start, so a format test
  // needs more than the first few bytes.
  tar.replace(257, 6, "ustar\0"s);
  struct Case {
    const char* name;
    std::string bytes;
    ArchiveFormat format;
  };
  // The s suffix keeps the zero bytes inside a literal; a plain C string would end at the first
  // one, leaving the lha case with a single byte. The xz literal is split so that the 7 is not
  // read as part of the hex escape.
  const Case cases[] = {
      {"zip", "PK\x03\x04rest"s, ArchiveFormat::Zip},
      {"empty zip", "PK\x05\x06"s, ArchiveFormat::Zip},
      {"lha", "\x29\x00-lh5-"s, ArchiveFormat::Lha},
      {"lzs", "\x29\x00-lzs-"s, ArchiveFormat::Lha},
      {"rar", "Rar!\x1a\x07\x00"s, ArchiveFormat::Rar},
      {"rar5", "Rar!\x1a\x07\x01\x00"s, ArchiveFormat::Rar5},
      {"7z", "7z\xbc\xaf\x27\x1c"s, ArchiveFormat::SevenZip},
      {"cab", "MSCF\0\0\0\0"s, ArchiveFormat::Cab},
      {"tar", tar, ArchiveFormat::Tar},
      {"gzip", "\x1f\x8b\x08"s, ArchiveFormat::Compressed},
      {"bzip2", "BZh9"s, ArchiveFormat::Compressed},
      {"xz", "\xfd" "7zXZ\0"s, ArchiveFormat::Compressed},
      {"zstd", "\x28\xb5\x2f\xfd"s, ArchiveFormat::Compressed},
      {"ansi art", "\x1b[0;1;37mHello"s, ArchiveFormat::None},
      {"short zip mark", "PK\x03"s, ArchiveFormat::None},
      {"lha method without dashes", "\x29\x00xlh5x"s, ArchiveFormat::None},
      {"cab without its zeros", "MSCF\1\0\0\0"s, ArchiveFormat::None},
      {"nothing", ""s, ArchiveFormat::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArchiveFormatOf(c.bytes), c.format) << c.name;
  }
}

// Every format a Debian archiver makes here, with a file at the top and
// one in a folder: both listed, the folder alone, and the member read.
TEST_F(FolderTest, RealArchivesOfEveryKindListAndRead) {
  // The escape and Ctrl-Z bytes must come back unchanged, so a reader that treats the member as
  // text would fail here.
  Write("in/ART.ANS", "\x1b[1mtop art\x1a" "SAUCE");
  Write("in/sub/B.ANS", "below");
  for (const std::string kind : {"zip", "7z", "lha", "cab", "tar", "tar.gz", "tar.bz2", "tar.xz", "tar.zst"}) {
    SCOPED_TRACE(kind);
    const std::string pack = Path("pack." + kind);
    ASSERT_TRUE(RunIn(Path("in"), PackCommand(kind, pack, "ART.ANS sub/B.ANS")));
    int error = -100;
    std::vector<std::string> names = Listed(pack, error);
    // Archivers may store members in different orders, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(error, 0);
    EXPECT_EQ(names, (std::vector<std::string>{"ART.ANS", "sub/B.ANS"}));
    // Names in a listing are relative to the folder listed, so the member appears here without its
    // "sub/".
    EXPECT_EQ(Listed(pack + "/sub", error), std::vector<std::string>{"B.ANS"});
    EXPECT_EQ(error, 0);
    std::string bytes;
    EXPECT_EQ(ReadArchiveMember(pack + "/ART.ANS", bytes), 0);
    EXPECT_EQ(bytes, "\x1b[1mtop art\x1a" "SAUCE");
    EXPECT_EQ(ReadArchiveMember(pack + "/sub/B.ANS", bytes), 0);
    EXPECT_EQ(bytes, "below");
    EXPECT_EQ(ReadArchiveMember(pack + "/sub/NONE.ANS", bytes), ENOENT);
    EXPECT_EQ(ReadArchiveMember(pack + "/sub", bytes), EISDIR);
    // The same archive held in memory.
    std::ifstream in(pack, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> inMemory;
    EXPECT_EQ(ListArchiveBytes(whole, [&](std::string_view name) { inMemory.emplace_back(name); }), 0);
    std::sort(inMemory.begin(), inMemory.end());
    EXPECT_EQ(inMemory, names);
    EXPECT_EQ(ReadArchiveBytesMember(whole, "sub/B.ANS", bytes), 0);
    EXPECT_EQ(bytes, "below");
    EXPECT_EQ(ReadArchiveBytesMember(whole, "NONE.ANS", bytes), ENOENT);
  }
  EXPECT_EQ(ListArchiveBytes("plain text", [](std::string_view) {}), ENOTDIR);
}

// What an archive holds that must never be listed as it stands, and what
// reading it gives.
TEST_F(FolderTest, HostileMembersAreLeftOutOrRefused) {
  // Zeros deflate to very little, so a small archive can hold a member that grows to 40 MiB.
  const std::string bomb(40u << 20, '\0');
  struct Case {
    const char* name;
    ZipMember member;
    // Listing and reading are judged separately: a dot-file is hidden but still reads, while an
    // oversized member is listed but gives EFBIG.
    bool listed;
    int readError;
  };
  // The two EFBIG cases guard both sides of the size limit. A claimed size above it is refused
  // although the data is five bytes, and a claim of 1024 does not help a member that inflates past
  // it, so the bytes produced must be counted as well.
  const Case cases[] = {
      {"plain", {"OK.ANS", "fine"}, true, 0},
      {"climbs out", {"../UP.ANS", "x"}, false, ENOENT},
      {"climbs out inside", {"a/../../UP2.ANS", "x"}, false, ENOENT},
      {"absolute", {"/etc/ABS.ANS", "x"}, false, ENOENT},
      {"escape sequence", {"E\x1b[2JX.ANS", "x"}, false, ENOENT},
      {"newline", {"N\nL.ANS", "x"}, false, ENOENT},
      {"invalid UTF-8 (shown escaped, as such names on disk are)", {"\xff\xfe.ANS", "x"}, true, 0},
      {"link", {"LINK.ANS", "/etc/passwd", false, -1, false, true}, false, kNotRegularFile},
      {"encrypted", {"SECRET.ANS", "xxxxxxxxxxxx", false, -1, true}, false, kEncryptedMember},
      {"claims 1 KB, inflates to 40 MiB", {"BOMB.ANS", bomb, true, 1024}, true, EFBIG},
      {"claims more than the cap", {"BIG.ANS", "small", false, 40 << 20}, true, EFBIG},
      {"dot-file", {".HIDDEN.ANS", "x"}, false, 0},
  };
  ZipWriter zip;
  // All members share one archive, which shows that a refused one neither fails the listing nor
  // hides its neighbours.
  for (const Case& c : cases) zip.Add(c.member);
  Write("hostile.zip", zip.Bytes());
  int error = -100;
  const std::vector<std::string> names = Listed(Path("hostile.zip"), error);
  EXPECT_EQ(error, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::count(names.begin(), names.end(), c.member.name), c.listed ? 1 : 0);
    std::string bytes;
    const int read = ReadArchiveMember(Path("hostile.zip/" + c.member.name), bytes);
    if (c.member.name[0] == '/' || c.member.name.starts_with("..")) {
      // The path itself leaves the archive: it names no member of it.
      EXPECT_NE(read, 0);
      continue;
    }
    EXPECT_EQ(read, c.readError);
    if (read == 0) {
      EXPECT_EQ(bytes, c.member.data);
    }
    // Checked after failed reads too: a member that is too big must not leave more than the limit
    // in the buffer.
    EXPECT_LE(bytes.size(), kMaxMemberBytes);
  }
}

TEST_F(FolderTest, OfTwoMembersOfOneNameTheFirstReads) {
  ZipWriter zip;
  zip.Add({"DUP.ANS", "first"});
  zip.Add({"DUP.ANS", "second"});
  Write("dup.zip", zip.Bytes());
  std::string bytes;
  EXPECT_EQ(ReadArchiveMember(Path("dup.zip/DUP.ANS"), bytes), 0);
  EXPECT_EQ(bytes, "first");
}

// Archives that are not whole, and things that only look like archives:
// each gives a reason, nothing waits.
TEST_F(FolderTest, BadArchivesGiveReasons) {
  // Bytes that do not compress, so that the cut falls in the member's data.
  std::string noise;
  // The fixed starting value makes the same bytes in each run. The unsigned product wraps around
  // by definition, and the shift takes bits 16 to 23, which vary more than the lowest ones.
  for (unsigned value = 1; noise.size() < 5000; value = value * 1103515245u + 12345u) {
    noise.push_back(static_cast<char>(value >> 16));
  }
  Write("in/ART.ANS", noise);
  ASSERT_TRUE(RunIn(Path("in"), PackCommand("zip", Path("whole.zip"), "ART.ANS")));
  std::ifstream whole(Path("whole.zip"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  // Half of the file keeps the member's header at the front but loses the zip directory, which
  // stands at the end.
  Write("truncated.zip", bytes.substr(0, bytes.size() / 2));
  // The mark alone makes this a zip, so the failure is reported as damage and not, as for plain
  // text, as ENOTDIR.
  Write("damaged.zip", "PK\x03\x04" + std::string(200, '\x7f'));
  Write("text.zip", "just text, named as a zip");
  Write("gzip.tar.gz", "\x1f\x8b" + std::string(100, 'z'));
  // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
  // plain open would hang the test.
  ASSERT_EQ(::mkfifo(Path("pipe.zip").c_str(), 0600), 0);
  fs::create_symlink("/dev/tty", dir_ / "tty.zip");
  struct Case {
    const char* name;
    std::string path;
    int listError;
  };
  const Case cases[] = {
      {"damaged", "damaged.zip", kDamagedArchive},
      {"not an archive", "text.zip", ENOTDIR},
      {"gzip of no tar", "gzip.tar.gz", kDamagedArchive},
      {"a pipe", "pipe.zip", kNotRegularFile},
      {"a device", "tty.zip", kNotRegularFile},
      {"missing", "none.zip", ENOENT},
      {"a directory", "in", ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int error = -100;
    EXPECT_TRUE(Listed(Path(c.path), error).empty());
    EXPECT_EQ(error, c.listError);
    std::string member;
    // Any error will do here, as the reason may differ from that of the listing. For "in" the file
    // ART.ANS really exists, but no archive lies on its path.
    EXPECT_NE(ReadArchiveMember(Path(c.path + "/ART.ANS"), member), 0);
    EXPECT_TRUE(member.empty());
  }
  // A zip cut in its member's data still lists the member, which does not
  // read.
  int error = -100;
  EXPECT_EQ(Listed(Path("truncated.zip"), error), std::vector<std::string>{"ART.ANS"});
  EXPECT_EQ(error, 0);
  std::string member;
  EXPECT_EQ(ReadArchiveMember(Path("truncated.zip/ART.ANS"), member), kDamagedArchive);
  EXPECT_TRUE(member.empty());
}

TEST_F(FolderTest, ArchivesInsideArchivesUpToThreeDeep) {
  // Built from the innermost outwards, because each archive must be finished before its bytes can
  // become a member of the next.
  ZipWriter fourth;
  fourth.Add({"DEEP.ANS", "four down"});
  ZipWriter third;
  third.Add({"THIRD.ANS", "three down"});
  third.Add({"four.zip", fourth.Bytes()});
  ZipWriter second;
  second.Add({"three.zip", third.Bytes(), true});
  ZipWriter first;
  first.Add({"two.zip", second.Bytes()});
  Write("one.zip", first.Bytes());
  std::string bytes;
  EXPECT_EQ(ReadArchiveMember(Path("one.zip/two.zip/three.zip/THIRD.ANS"), bytes), 0);
  EXPECT_EQ(bytes, "three down");
  int error = -100;
  // four.zip is listed like any other member although it lies too deep to be opened, as the next
  // read shows.
  EXPECT_EQ(Listed(Path("one.zip/two.zip/three.zip"), error), (std::vector<std::string>{"THIRD.ANS", "four.zip"}));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ReadArchiveMember(Path("one.zip/two.zip/three.zip/four.zip/DEEP.ANS"), bytes), kArchivesTooDeep);
  // THIRD.ANS is no archive, so a path that goes on through it fails as one through a plain file
  // does.
  EXPECT_EQ(ReadArchiveMember(Path("one.zip/two.zip/three.zip/THIRD.ANS/X"), bytes), ENOTDIR);
}

// Entering an archive keeps the working directory the real one that holds
// it, and relative names count from the folder inside it.
TEST_F(FolderTest, EnteringAnArchive) {
  ZipWriter zip;
  zip.Add({"TOP.ANS", "top"});
  zip.Add({"sub/IN.ANS", "inside"});
  Write("packs/pack.zip", zip.Bytes());
  // A decoy with the same relative name: resolving IN.ANS against the real directory would open
  // this longer file instead of the six bytes in the archive.
  Write("packs/sub/IN.ANS", "a real file beside the archive");
  ASSERT_EQ(EnterFolder(Path("packs")), 0);
  EXPECT_EQ(EnterFolder("pack.zip/sub"), 0);
  EXPECT_TRUE(CurrentFolderIsArchive());
  // canonical resolves links in the temporary directory's own path, which the reported folder does
  // not contain.
  EXPECT_EQ(CurrentFolder(), fs::canonical(dir_ / "packs").string() + "/pack.zip/sub");
  EXPECT_EQ(fs::current_path(), fs::canonical(dir_ / "packs"));

  int error = 0;
  // The member arrives as an ordinary descriptor whose fstat size is the unpacked length, so
  // callers can treat it like a file on disk.
  const int fd = OpenForReading("IN.ANS", FileKind::Regular, error);
  ASSERT_GE(fd, 0) << OpenErrorText(error);
  struct stat status {};
  ASSERT_EQ(::fstat(fd, &status), 0);
  EXPECT_EQ(status.st_size, 6);
  char read[16] = {};
  EXPECT_EQ(::read(fd, read, sizeof read), 6);
  EXPECT_EQ(std::string(read), "inside");
  ::close(fd);
  EXPECT_TRUE(IsInsideArchive("IN.ANS"));
  // From pack.zip/sub one step up is the archive's top folder, which is still inside it.
  EXPECT_TRUE(IsInsideArchive("../TOP.ANS"));

  EXPECT_EQ(EnterFolder(".."), 0);
  EXPECT_EQ(CurrentFolder(), fs::canonical(dir_ / "packs").string() + "/pack.zip");
  EXPECT_EQ(EnterFolder("nowhere"), ENOENT);
  EXPECT_EQ(EnterFolder("TOP.ANS"), ENOTDIR);
  // Neither failed call above moved the current folder, which is still the archive's top.
  EXPECT_TRUE(CurrentFolderIsArchive());
  EXPECT_EQ(EnterFolder(".."), 0);
  EXPECT_FALSE(CurrentFolderIsArchive());
  EXPECT_EQ(CurrentFolder(), fs::canonical(dir_ / "packs").string());
  // The same name that was served from the archive now counts from the real directory, where it is
  // the file on disk.
  EXPECT_FALSE(IsInsideArchive("sub/IN.ANS"));
}

TEST_F(FolderTest, AnArchiveReplacedByADirectoryIsReadAsOne) {
  ZipWriter zip;
  zip.Add({"ART.ANS", "in the archive"});
  Write("pack.zip", zip.Bytes());
  int error = -100;
  EXPECT_EQ(Listed(Path("pack.zip"), error), std::vector<std::string>{"ART.ANS"});
  // The listing above may have left the archive's contents remembered under this path. With a
  // directory now in its place, the old member must not be found, whether read directly or opened.
  fs::remove(dir_ / "pack.zip");
  fs::create_directory(dir_ / "pack.zip");
  std::string bytes;
  EXPECT_EQ(ReadArchiveMember(Path("pack.zip/ART.ANS"), bytes), ENOENT);
  EXPECT_EQ(OpenForReading(Path("pack.zip/ART.ANS"), FileKind::Regular, error), -1);
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
