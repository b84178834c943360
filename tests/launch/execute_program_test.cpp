// The Execute program dialog on the scripted host: its keys and buttons,
// the program lists, the run of each picked program and what a program
// that cannot be started shows.
#include "launch/execute_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "launch/launch_test_support.h"
#include "platform/machine/folder.h"
#include "screens/draw_screen.h"
#include "support/zip_writer.h"

namespace {

constexpr std::uint8_t kEsc = 27, kEnter = 13, kDown = 80;
const std::string kNoFiles = "     NO FILES FOUND!!       ";
constexpr std::uint8_t kHighlight = 0x0B, kListColours = 0x78;

using ExecuteProgramTest = LaunchTest;

TEST_F(ExecuteProgramTest, OpensOnItsPictureAndIgnoresOtherKeys) {
  host.KeyAt(Milliseconds(200), 'x');
  host.KeyAt(Milliseconds(300), '3');
  host.KeyAt(Milliseconds(400), kEnter);
  host.KeyAt(Milliseconds(500), 0, 59);  // F1
  host.KeyAt(Milliseconds(600), 'E');
  host.KeyAt(Milliseconds(2000), kEsc);
  std::string title;
  const LookAt look(host, Milliseconds(1000), [&] { title = ScreenRowText(8); });
  ExecuteProgram();
  EXPECT_NE(title.find("DISPLAY VGA"), std::string::npos) << "picture 14 stays while keys are ignored";
  EXPECT_GE(host.Elapsed(), Milliseconds(2000));
  EXPECT_LE(host.Elapsed(), Milliseconds(2002));
  EXPECT_TRUE(host.children.empty());
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(ExecuteProgramTest, NoProgramOfTheKindShowsTheMessageForHalfASecond) {
  const struct {
    std::uint8_t key;
    const char* mask;
  } cases[] = {{'1', "*.exe"}, {'2', "*.com"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    Fresh();
    // A program of the other kind and a file that only looks like one.
    Files({c.key == '1' ? "other.com" : "other.exe", "exe.txt"});
    host.KeyAt(Milliseconds(200), c.key);
    ExecuteProgram();
    EXPECT_EQ(Settings.WorkMask, c.mask);
    EXPECT_EQ(ScreenText(10, 28, 55), kNoFiles) << ScreenDump();
    for (int column = 28; column <= 55; ++column) EXPECT_EQ(AttributeAt(column, 10), 0x0C) << column;
    EXPECT_GE(host.Elapsed(), Milliseconds(700));
    EXPECT_LE(host.Elapsed(), Milliseconds(702));
    EXPECT_TRUE(host.children.empty());
    std::remove("other.com");
    std::remove("other.exe");
    std::remove("exe.txt");
  }
}

TEST_F(ExecuteProgramTest, APickedProgramRunsByItsPathAndTheListComesBackOnItsEntry) {
  Files({"a.exe", "b.exe", "c.exe", "d.com"});
  bool cursorHidden = false;
  std::uint8_t attribute = 0;
  host.childRunner = [&](const ChildCommand&, const Frame& frame) {
    cursorHidden = frame.screen.CursorHidden();
    attribute = CurrentAttribute();
    // The child may leave anything on the screen; the list is drawn anew.
    ClearScreen();
    host.Advance(Milliseconds(1000));
    return ChildResult{};
  };
  host.KeyAt(Milliseconds(200), '1');
  host.ExtendedKeyAt(Milliseconds(400), kDown);
  host.KeyAt(Milliseconds(600), kEnter);
  host.KeyAt(Milliseconds(3000), kEsc);
  ExecuteProgram();
  ASSERT_EQ(host.children.size(), 1u);
  EXPECT_EQ(host.children[0].command.path, PathOf("b.exe"));
  EXPECT_EQ(host.children[0].command.arguments, std::vector<std::string>{PathOf("b.exe")}) << "no arguments";
  EXPECT_EQ(Settings.WorkMask, "*.exe");
  EXPECT_TRUE(cursorHidden) << "the child starts on the picker's screen with the cursor hidden";
  EXPECT_EQ(attribute, 0x07) << "light grey on black";
  // Esc in the list ends the dialog: the picker is what shows, with entry 2
  // highlighted again after the child, and picture 14 is not drawn again.
  EXPECT_EQ(ScreenText(2, 3, 7), "a.exe") << ScreenDump();
  EXPECT_EQ(AttributeAt(3, 3), kHighlight) << ScreenDump();
  EXPECT_EQ(AttributeAt(3, 2), kListColours);
  EXPECT_EQ(ScreenRowText(8).find("DISPLAY VGA"), std::string::npos);
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(ExecuteProgramTest, TwoProgramsPickedOneAfterTheOtherBothRunFromTheSameList) {
  Files({"one.com", "two.com"});
  host.KeyAt(Milliseconds(200), '2');
  host.KeyAt(Milliseconds(600), kEnter);
  host.ExtendedKeyAt(Milliseconds(3000), kDown);
  host.KeyAt(Milliseconds(3200), kEnter);
  host.KeyAt(Milliseconds(6000), kEsc);
  ExecuteProgram();
  ASSERT_EQ(host.children.size(), 2u);
  EXPECT_EQ(host.children[0].command.path, PathOf("one.com"));
  EXPECT_EQ(host.children[1].command.path, PathOf("two.com"));
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(ExecuteProgramTest, AProgramThatCannotStartShowsItsCodeAtTheCursorAndWaitsForEnter) {
  for (int code : {2, 3, 5, 8, 11, 38}) {
    SCOPED_TRACE(code);
    Fresh();
    Files({"a.exe", "b.exe"});
    host.childRunner = [code](const ChildCommand&, const Frame&) { return ChildResult{code, 0}; };
    host.KeyAt(Milliseconds(200), '1');
    host.KeyAt(Milliseconds(600), kEnter);
    // "P" moves the picker's highlight down; typed into the line that is
    // waited for, it must not reach the picker.
    host.KeyAt(Milliseconds(1000), 'P');
    host.KeyAt(Milliseconds(3000), kEnter);
    host.KeyAt(Milliseconds(4000), kEsc);
    std::string afterName, nextRow;
    const LookAt look(host, Milliseconds(2000), [&] {
      afterName = ScreenText(2, 8, 10);
      nextRow = ScreenText(3, 1, 2);
    });
    ExecuteProgram();
    const std::string number = std::to_string(code);
    // The picker's last output was the highlighted "a.exe" at column 3.
    EXPECT_EQ(afterName.substr(0, number.size()), number);
    EXPECT_EQ(nextRow, "P ") << "the line end took the cursor to the next row, where the line is typed";
    EXPECT_EQ(host.children.size(), 1u);
    EXPECT_EQ(AttributeAt(3, 2), kHighlight) << "the list came back on entry 1\n" << ScreenDump();
    EXPECT_TRUE(host.ScriptDone());
  }
}

// Inside an archive the list shows its programs, but a picked one is not
// run: a line says why and waits for Enter, and the list comes back.
TEST_F(ExecuteProgramTest, AProgramInsideAnArchiveIsNotRun) {
  ZipWriter zip;
  zip.Add({"GAME.EXE", "MZ"});
  zip.Add({"INTRO.EXE", "MZ"});
  std::ofstream("pack.zip", std::ios::binary) << zip.Bytes();
  ASSERT_EQ(EnterFolder("pack.zip"), 0);
  host.KeyAt(Milliseconds(200), '1');
  host.KeyAt(Milliseconds(600), kEnter);
  host.KeyAt(Milliseconds(3000), kEnter);
  host.KeyAt(Milliseconds(4000), kEsc);
  std::string said;
  const LookAt look(host, Milliseconds(2000), [&] { said = ScreenDump(); });
  ExecuteProgram();
  EXPECT_NE(said.find("The program is inside an archive and is not run."), std::string::npos) << said;
  EXPECT_TRUE(host.children.empty());
  EXPECT_EQ(AttributeAt(3, 2), kHighlight) << "the list came back on entry 1\n" << ScreenDump();
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_EQ(EnterFolder(scratch_.Path()), 0);
}

TEST_F(ExecuteProgramTest, TheButtonsAreItsMouseZones) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> clicks;  // column, row
    const char* mask;                         // the list opened, or "" for none
  } cases[] = {
      {"EXE at its left edge", {{21, 9}}, "*.exe"},
      {"EXE at its right edge", {{31, 11}}, "*.exe"},
      {"COM in its middle", {{40, 10}}, "*.com"},
      {"ESC leaves", {{63, 10}}, ""},
      {"row 12, column 35 and row 8 do nothing; then COM", {{40, 12}, {35, 10}, {25, 8}, {47, 9}}, "*.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Files({"p.exe", "q.com"});
    SetMouseEnabled(true);
    int at = 300;
    for (const auto& [column, row] : c.clicks) {
      ClickAt(at, column, row);
      at += 500;
    }
    // Esc leaves the list that opened.
    if (*c.mask) host.KeyAt(Milliseconds(at + 1000), kEsc);
    ExecuteProgram();
    EXPECT_EQ(Settings.WorkMask, c.mask);
    EXPECT_GE(host.Elapsed(), Milliseconds(at - 500)) << "the last click ended it";
    EXPECT_TRUE(host.children.empty());
    // The release of the last click comes after the dialog has ended.
  }
}

TEST_F(ExecuteProgramTest, WithTheMouseOnThePointerShowsFromTheStart) {
  SetMouseEnabled(true);
  host.KeyAt(Milliseconds(500), kEsc);
  int counter = 1;
  const LookAt look(host, Milliseconds(200), [&] { counter = MouseDriver().showCounter; });
  ExecuteProgram();
  EXPECT_EQ(counter, 0) << "shown while the dialog waits";
  EXPECT_EQ(MouseDriver().showCounter, -1) << "the dialog leaves the pointer as it found it";
}

}  // namespace
