/*
 * Checks that art and captures inside zip and 7z archives are handled like plain files on disk:
 * the screens they give, where snapshots land and what is said when a member cannot be read. The
 * fixture works in a fresh temporary directory and hooks the keyboard and timer handlers, which
 * leave what they saw in globals for the tests to compare. Paths reach the display and the viewer
 * through Settings, and keys are scheduled on the scripted clock before the call that will wait
 * for them. A last test, without the fixture, compares the sample pack with the sample files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ansi/capture.h"
#include "ansi/show_ansi_file.h"
#include "file_test_support.h"
#include "platform/machine/console.h"
#include "platform/machine/folder.h"
#include "platform/machine/pump.h"
#include "support/sauce_bytes.h"
#include "state/program_settings.h"
#include "support/archive_tools.h"
#include "support/scripted_console.h"
#include "support/zip_writer.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The screen as it stood when the last key arrived, taken by a keyboard
// hook that then hands the key on.
ScreenModel gScreenAtKey;
InterruptHandler gBiosKeyboard = nullptr;
void WatchKey() {
  gScreenAtKey = Screen();
  gBiosKeyboard();
}

// The first message row that a timer tick saw.
std::string gMessage;
InterruptHandler gBiosTimer = nullptr;
void WatchTick() {
  // The loop stops as soon as gMessage is filled, so later ticks cannot overwrite the first
  // message. A test that expects several messages must clear it before each one.
  for (int row = 1; row <= ScreenRows() && gMessage.empty(); ++row) {
    const std::string text = ScreenRowText(row);
    if (text.find("Cannot ") != std::string::npos) gMessage = text;
  }
  gBiosTimer();
}

// The mode number is left out: only the screen's dimensions count, along with cells, cursor,
// colours and the meaning of the blink bit.
bool SameScreen(const ScreenModel& a, const ScreenModel& b) {
  return a.cells == b.cells && a.mode.columns == b.mode.columns && a.mode.rows == b.mode.rows &&
         a.brightBackgrounds == b.brightBackgrounds && a.cursorColumn == b.cursorColumn &&
         a.cursorRow == b.cursorRow && a.attribute == b.attribute;
}

class ArchiveMemberTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ResetProgramSettings();
    std::string pattern = (fs::path(testing::TempDir()) / "ansiscope_member_XXXXXX").string();
    // mkdtemp writes the unique name over the XXXXXX in place, so pattern holds the real path only
    // after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(dir_);
    gMessage.clear();
    // The old handler is saved before the hook goes in. Read afterwards, it would be WatchKey
    // itself, which would then call itself without end.
    gBiosKeyboard = GetKeyboardVector();
    SetKeyboardVector(WatchKey);
    gBiosTimer = GetTimerVector();
    SetTimerVector(WatchTick);
  }
  void TearDown() override {
    // A test may have entered an archive with EnterFolder, so the way back uses the same call, and
    // it comes before the directory is deleted.
    EXPECT_EQ(EnterFolder(previous_.string()), 0);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    ScriptedConsoleTest::TearDown();
  }
  static void WriteFile(const fs::path& name, const std::string& bytes) {
    // A bare name such as pack.zip has an empty parent path; making it absolute first gives
    // create_directories a real directory.
    fs::create_directories(fs::absolute(name).parent_path());
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // Shows `path` as Display Ansi or the capture viewer does, until a key
  // (Enter for the viewer) 3 s on; the screen then.
  ScreenModel Shown(const std::string& path, bool capture) {
    host.Advance(milliseconds(5000));
    host.KeyAt(host.Elapsed() + milliseconds(3000), capture ? '\r' : 'x');
    if (capture) {
      Settings.ViewedCaptureFile = path;
      ShowCapture(3);
    } else {
      Settings.AnsiFile = path;
      ShowAnsiFile(0, 3);
    }
    // Returned as a copy, so the disk screen survives when the next show overwrites the global.
    return gScreenAtKey;
  }

  fs::path dir_;
  fs::path previous_;
};

// A member shows the very screen the same file on disk shows: its SAUCE
// record, iCE colours, line ends and Ctrl-Z read the same way.
TEST_F(ArchiveMemberTest, AMemberShowsTheScreenOfTheSameFileOnDisk) {
  SauceFields ice;
  // Bit 0 of the SAUCE flags asks for iCE colours, where the blink bit selects a bright
  // background; the 5;47 in the case below depends on it.
  ice.flags = 1;
  std::string large;
  for (int line = 0; line < 400; ++line) large += "\x1b[1;3" + std::to_string(line % 8) + "mline " + std::to_string(line) + "\r\n";
  std::string cells;
  // 2000 pairs of character and attribute make 4000 bytes, one 80 x 25 capture. Cell 27 is B with
  // attribute 27. The braces build a two-character string; parentheses would mean a count and a
  // fill character.
  for (int i = 0; i < 2000; ++i) cells += std::string{static_cast<char>('A' + i % 26), static_cast<char>(i % 256)};
  struct Case {
    const char* name;
    std::string file;
    std::string bytes;
    bool capture;
  };
  const Case cases[] = {
      {"CR LF lines", "LINES.ANS", "\x1b[0;1;33mYellow\r\n\x1b[44mon blue\r\n", false},
      {"LF alone", "LF.ASC", "one\ntwo\nthree", false},
      {"Ctrl-Z and an iCE record", "ICE.ANS", "\x1b[5;47mbright back\x1a" + SauceBytes(ice), false},
      {"longer than the screen", "sub/LONG.ANS", large, false},
      {"a capture", "SHOT.CAP", cells, true},
  };
  std::string files;
  for (const Case& c : cases) {
    WriteFile(dir_ / "disk" / c.file, c.bytes);
    files += " " + ShellWord(c.file);
  }
  // Packing runs inside disk with relative names, so a member is stored as sub/LONG.ANS and the
  // same relative path finds it under either pack.
  ASSERT_TRUE(RunIn((dir_ / "disk").string(), PackCommand("zip", (dir_ / "pack.zip").string(), files)));
  ASSERT_TRUE(RunIn((dir_ / "disk").string(), PackCommand("7z", (dir_ / "pack.7z").string(), files)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenModel disk = Shown((dir_ / "disk" / c.file).string(), c.capture);
    for (const char* pack : {"pack.zip", "pack.7z"}) {
      SCOPED_TRACE(pack);
      const ScreenModel member = Shown((dir_ / pack / c.file).string(), c.capture);
      EXPECT_TRUE(SameScreen(disk, member)) << ScreenDump();
      // Without this check two screens that failed alike would pass as equal. The message is not
      // cleared between shows, so a failure of the disk file is caught here too.
      EXPECT_TRUE(gMessage.empty()) << gMessage;
    }
  }
}

// Inside an archive a snapshot lands in the real directory that holds it,
// by the free-name rule, and the archive stays as it was.
TEST_F(ArchiveMemberTest, ASnapshotInsideAnArchiveLandsBesideIt) {
  ZipWriter zip;
  zip.Add({"ART.ANS", "ABCDEFGH"});
  WriteFile("packs/pack.zip", zip.Bytes());
  // Occupies the first name, so with CaptureNumber at 0 the snapshot has to move on to file1.cap.
  WriteFile("packs/file0.cap", "taken before");
  const std::string before = ReadWholeFile(dir_ / "packs/pack.zip");
  ASSERT_EQ(EnterFolder("packs/pack.zip"), 0);
  host.Advance(milliseconds(5000));
  // The s takes the snapshot while the picture is up; the x a second later ends the display.
  host.KeyAt(host.Elapsed() + milliseconds(2000), 's');
  host.KeyAt(host.Elapsed() + milliseconds(3000), 'x');
  Settings.CaptureNumber = 0;
  Settings.AnsiFile = "ART.ANS";
  ShowAnsiFile(0, 3);
  EXPECT_TRUE(gMessage.empty()) << gMessage;
  EXPECT_EQ(ReadWholeFile(dir_ / "packs/file0.cap"), "taken before");
  const std::string shot = ReadWholeFile(dir_ / "packs/file1.cap");
  ASSERT_EQ(shot.size(), 4000u);
  // The literal is split because a hex escape takes in every hex digit that follows, and B is one.
  EXPECT_EQ(shot.substr(0, 4), std::string("A\x07" "B\x07"));
  EXPECT_EQ(ReadWholeFile(dir_ / "packs/pack.zip"), before);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"file0.cap", "file1.cap", "pack.zip"}));
}

TEST_F(ArchiveMemberTest, MembersThatCannotBeReadGiveTheFileMessage) {
  ZipWriter zip;
  // 40 << 20 is 41943040 bytes. BIG holds 1000 bytes but claims that size, while BOMB really holds
  // it and claims 1024, so a check of the claimed size alone would let BOMB through.
  zip.Add({"BIG.ANS", std::string(1000, 'x'), true, 40 << 20});
  zip.Add({"BOMB.ANS", std::string(40u << 20, ' '), true, 1024});
  zip.Add({"SECRET.ANS", "xxxxxxxxxxxxxxxx", false, -1, true});
  WriteFile("pack.zip", zip.Bytes());
  struct Case {
    const char* name;
    std::string member;
    std::string message;
  };
  const Case cases[] = {
      {"claims more than the cap", "BIG.ANS", "Cannot open BIG.ANS: File too large"},
      {"inflates past the cap", "BOMB.ANS", "Cannot open BOMB.ANS: File too large"},
      {"encrypted", "SECRET.ANS", "Cannot open SECRET.ANS: encrypted in the archive"},
      {"not in it", "NONE.ANS", "Cannot open NONE.ANS: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMessage.clear();
    Settings.AnsiFile = (dir_ / "pack.zip" / c.member).string();
    // No key is scheduled here, so the call has to return by itself after a failure.
    ShowAnsiFile(0, 3);
    // The blanks on both sides make sure the message stands alone, with the member's name and not
    // its whole path.
    EXPECT_NE(gMessage.find(" " + c.message + " "), std::string::npos) << gMessage << ScreenDump();
  }
}

// The samples' pack, made by samples/tools/make_pack.py, holds the
// samples as they are now, in one top folder.
TEST(SamplePackTest, TheSamplePackHoldsTheSamples) {
  const std::string samples = std::string(ANSISCOPE_SOURCE_DIR) + "/samples";
  std::vector<std::string> members;
  ASSERT_EQ(ListArchiveFolder(samples + "/artpack.zip", [&](std::string_view name) { members.emplace_back(name); }), 0);
  // This member has no counterpart among the samples, so it is listed by hand and skipped in the
  // byte comparison below.
  std::vector<std::string> expected = {"artpack/FILE_ID.DIZ"};
  for (const auto& entry : fs::directory_iterator(samples)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".ans" || extension == ".cap" || extension == ".mod") {
      expected.push_back("artpack/" + entry.path().filename().string());
    }
  }
  std::sort(expected.begin(), expected.end());
  // Only the expected names are sorted, so the archive listing itself must arrive in that order.
  EXPECT_EQ(members, expected) << "run python3 samples/tools/make_pack.py";
  for (const std::string& member : members) {
    if (member == "artpack/FILE_ID.DIZ") continue;
    std::string bytes;
    EXPECT_EQ(ReadArchiveMember(samples + "/artpack.zip/" + member, bytes), 0) << member;
    // Dropping everything up to the first slash turns the member's name into the sample's file
    // name.
    EXPECT_EQ(bytes, ReadWholeFile(samples + "/" + member.substr(member.find('/') + 1))) << member;
  }
}

}  // namespace
