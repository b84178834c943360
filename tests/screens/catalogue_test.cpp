// The texts and places of the pictures that the dialogs write beside and
// click on, drawn through DrawScreen onto the scripted console.
#include <string>
#include <vector>

#include "screens/draw_screen.h"
#include "support/scripted_console.h"

namespace {

// Gives these tests their own suite name and adds nothing to the scripted console's helpers. Those
// helpers differ in argument order: ScreenText takes the row first and then the first and last
// column, while CharacterAt and AttributeAt take the column first and then the row.
class Catalogue : public ScriptedConsoleTest {};

// One text that a picture must show. Row and column count from 1, and column is the cell of the
// text's first byte.
struct Place {
  int picture;
  int row;
  int column;
  // One byte fills one cell, so size() is also the width on screen. Arrows and frame parts are
  // written as escapes and compared as the byte held in the cell.
  std::string text;  // CP437 bytes
};

// Entries may stand in any order, because the test draws the picture afresh for each. A hex escape
// swallows every hex digit after it, so text following one must not begin with 0-9 or A-F in the
// same literal; "\xDEPg" works because P is no hex digit. The bar on row 10 of picture 3 is 1 + 51
// + 1 = 53 cells, columns 14 to 66.
const std::vector<Place> kPlaces = {
    {2, 3, 35, "HELP  MENU"},
    {2, 4, 25, "Select a Topic and Press <CR>"},
    {2, 5, 27, "<ESC> Returns to Main Menu"},
    {3, 7, 37, "VOLUME"},
    {3, 9, 15, "0%"},
    {3, 9, 24, "20%"},
    {3, 9, 34, "40%"},
    {3, 9, 44, "60%"},
    {3, 9, 54, "80%"},
    {3, 9, 63, "100%"},
    {3, 10, 14, "\xDB" + std::string(51, '\xF9') + "\xDB"},
    {3, 15, 16, "[-\x10]=Up 1"},
    {3, 15, 28, "[HOME]=0"},
    {3, 15, 39, "[PgUp]=Up 10"},
    {3, 15, 54, "[ESC]=Exit"},
    {3, 16, 16, "[\x11-]=Down 1"},
    {3, 16, 29, "[END]=100"},
    {3, 16, 39, "[PgDn]=Down 10"},
    {3, 16, 54, "[ENTER]=Save"},
    {5, 3, 23, "[+]=Increase Time 1 Min     [ESC]=Exit"},
    {5, 4, 23, "[-]=Decrease Time 1 Min  [RETURN]=Save"},
    {6, 5, 30, "GRAPHICS MODE SELECTION"},
    {6, 7, 24, "[ESC]: EXIT"},
    {6, 8, 26, "[1]: Mono 40 Columns"},
    {6, 9, 26, "[2]: Color 40 Columns"},
    {6, 10, 26, "[3]: Mono 80 Columns"},
    {6, 11, 26, "[4]: Color 80 Columns"},
    {6, 12, 26, "[5]: 50 Line VGA Mode"},
    {6, 14, 26, "CURRENT=> <        NEW=> <"},
    {7, 8, 36, "MOUSE SUPPORT"},
    {7, 10, 24, "[1]On"},
    {7, 10, 39, "[2]Off"},
    {7, 10, 56, "<ESC>"},
    {7, 13, 22, "STATUS:\xDE"},
    {7, 13, 64, "\xDD"},
    {8, 8, 37, "EXIT to DOS"},
    {8, 10, 24, "[Y]es"},
    {8, 10, 40, "[N]o"},
    {8, 10, 55, "[S]hell"},
    {9, 8, 24, "Current File Mask"},
    {9, 9, 24, ">"},
    {9, 10, 24, "Enter New File Mask <CR>=Current"},
    {9, 11, 24, ">"},
    {10, 8, 41, "MOD"},
    {10, 10, 24, "[P]lay"},
    {10, 10, 40, "[S]top"},
    {10, 10, 56, "[ESC]"},
    {11, 8, 26, "Beginning Directory"},
    {11, 9, 26, ">"},
    {11, 10, 26, "Current Directory"},
    {11, 11, 26, ">"},
    {11, 12, 26, "New Directory <CR>=Current"},
    {11, 13, 26, ">"},
    {12, 1, 25, "DELAY"},
    {12, 2, 23, "METER(ms)"},
    {12, 10, 51, "[\x18]:Up 1 [ENTER]:Save"},
    {12, 11, 51, "[\x19]:Dn 1   [ESC]:Exit"},
    {12, 12, 51, "[PgUp]:20 [PgDn]:00"},
    {13, 24, 4, "[+ - \x18 \x19 -\x10 \x11- HOME END PgUp PgDn]=CONTROL [ESC]=EXIT [ENTER]=VIEW"},
    {13, 24, 70, "\xDEPg.  /  \xDD"},
    {14, 8, 37, "DISPLAY VGA"},
    {14, 10, 23, "[1] EXE"},
    {14, 10, 39, "[2] COM"},
    {14, 10, 56, "<ESC>"},
};

TEST_F(Catalogue, TextsStandWhereTheDialogsExpectThem) {
  for (const Place& p : kPlaces) {
    // A picture leaves cells it does not draw as they were, so without this a text from the
    // previous entry could satisfy the check.
    ClearScreen();
    DrawScreen(p.picture);
    // The last column is inclusive, hence the - 1: "VOLUME" at column 37 has 6 bytes and is read
    // from 37 to 42.
    EXPECT_EQ(ScreenText(p.row, p.column, p.column + static_cast<int>(p.text.size()) - 1), p.text)
        << "picture " << p.picture << " row " << p.row << " column " << p.column << "\n"
        << ScreenDump();
  }
}

// Pictures 7, 8, 10 and 14 share one layout of three boxes, so a single set of columns serves them
// all. The button texts listed for row 10 in kPlaces fall inside these frames.
TEST_F(Catalogue, ButtonBoxesAreFramedOnRows9To11) {
  for (int picture : {7, 8, 10, 14}) {
    ClearScreen();
    DrawScreen(picture);
    for (int left : {21, 37, 53}) {
      // A box is 11 cells wide with its frame: columns 21-31, 37-47 and 53-63, with five columns
      // between neighbours.
      const int right = left + 10;
      SCOPED_TRACE("picture " + std::to_string(picture) + " box at column " + std::to_string(left));
      // CP437 single-line frame parts: 0xDA and 0xBF are the upper corners, 0xB3 the upright, 0xC0
      // and 0xD9 the lower corners.
      EXPECT_EQ(CharacterAt(left, 9), 0xDA);
      EXPECT_EQ(CharacterAt(right, 9), 0xBF);
      EXPECT_EQ(CharacterAt(left, 10), 0xB3);
      EXPECT_EQ(CharacterAt(right, 10), 0xB3);
      EXPECT_EQ(CharacterAt(left, 11), 0xC0);
      EXPECT_EQ(CharacterAt(right, 11), 0xD9);
      // Just outside a box is not part of it.
      EXPECT_NE(CharacterAt(left - 1, 10), 0xB3);
      EXPECT_NE(CharacterAt(right + 1, 10), 0xB3);
    }
  }
}

// Each of the 13 slots is a legend in columns 22-26, an upright in 27 and an empty field in 28-55.
// The field is checked for blanks and for colour, since either could be wrong alone.
TEST_F(Catalogue, MainMenuSlotLegendsAndBanner) {
  DrawScreen(4);
  // Each legend is exactly five bytes to match columns 22-26, which is why "[F10>" and "[ESC>"
  // have no dash and "[ H->" has a space.
  const char* legends[] = {"[F1->", "[F2->", "[F3->", "[F4->", "[F5->", "[F6->", "[F7->",
                           "[F8->", "[F9->", "[F10>", "[ H->", "[ M->", "[ESC>"};
  // The bound must equal the number of legends, as nothing else stops the index. Slots run from
  // row 7 (i = 0) to row 19 (i = 12).
  for (int i = 0; i < 13; ++i) {
    const int row = 7 + i;
    EXPECT_EQ(ScreenText(row, 22, 26), legends[i]) << "row " << row;
    EXPECT_EQ(CharacterAt(27, row), 0xB3) << "row " << row;
    EXPECT_EQ(ScreenText(row, 28, 55), std::string(28, ' ')) << "row " << row;
    // 0x3F is background 3 with foreground 15. ASSERT ends the test at the first wrong cell, so a
    // miscoloured field does not report up to 28 failures per row.
    for (int c = 28; c <= 55; ++c) ASSERT_EQ(AttributeAt(c, row), 0x3F) << "column " << c << " row " << row;
    // Together with the probes of rows 6 and 20 below, this shows that the coloured field ends at
    // column 55 and covers no more than the 13 slot rows.
    EXPECT_NE(AttributeAt(56, row), 0x3F);
  }
  EXPECT_NE(AttributeAt(28, 6), 0x3F);
  EXPECT_NE(AttributeAt(28, 20), 0x3F);
  EXPECT_EQ(ScreenText(1, 3, 11), "ANSISCOPE");
  EXPECT_EQ(ScreenText(1, 65, 75), "Art & Music");
  // The bottom line is searched as a whole, so the name may move along it, but it must be in lower
  // case.
  EXPECT_NE(ScreenText(25, 1, 80).find("ansiscope"), std::string::npos);
}

// The area is 13 rows of 28 cells, the same size as the slot fields of the main menu.
TEST_F(Catalogue, HelpMenuInsideIsBlankBlackForTheTopics) {
  DrawScreen(2);
  for (int row = 7; row <= 19; ++row) {
    EXPECT_EQ(ScreenText(row, 26, 53), std::string(28, ' ')) << "row " << row;
    // The mask keeps the three background bits, because a foreground colour does not show on a
    // blank: 0x07 passes and 0x17 gives 0x10 and fails. One cell per row is sampled.
    EXPECT_EQ(AttributeAt(26, row) & 0x70, 0) << "row " << row;
    EXPECT_EQ(CharacterAt(25, row), 0xB3);
    EXPECT_EQ(CharacterAt(54, row), 0xB3);
  }
  // Two opposite corners are enough to fix the frame's extent, with the uprights already checked
  // on the rows between.
  EXPECT_EQ(CharacterAt(25, 6), 0xDA);
  EXPECT_EQ(CharacterAt(54, 20), 0xD9);
}

// The scale rises by one row per unit, with 0 at the bottom and 20 at the top.
TEST_F(Catalogue, DelayMeterScale) {
  DrawScreen(12);
  for (int v = 0; v <= 20; ++v) {
    // Value 0 stands on row 24 and value 20 on row 4.
    const int row = 24 - v;
    // Labels are two digits wide, so 5 is expected as "05" and 12 as "12".
    const std::string label = (v < 10 ? "0" : "") + std::to_string(v);
    EXPECT_EQ(ScreenText(row, 28, 29), label) << "row " << row;
    // Column 26 must be an empty channel between two drawn columns; which characters stand in 25
    // and 27 is left open.
    EXPECT_EQ(CharacterAt(26, row), ' ') << "row " << row;
    EXPECT_NE(CharacterAt(25, row), ' ') << "row " << row;
    EXPECT_NE(CharacterAt(27, row), ' ') << "row " << row;
  }
}

TEST_F(Catalogue, FilePickerFrameAndPageField) {
  DrawScreen(13);
  // CP437 double-line corners, which put the frame on rows 1 to 22 over the full width of the
  // screen.
  EXPECT_EQ(CharacterAt(1, 1), 0xC9);
  EXPECT_EQ(CharacterAt(80, 1), 0xBB);
  EXPECT_EQ(CharacterAt(1, 22), 0xC8);
  EXPECT_EQ(CharacterAt(80, 22), 0xBC);
  // The 20 rows inside the frame must hold 78 blanks each.
  for (int row = 2; row <= 21; ++row) EXPECT_EQ(ScreenText(row, 2, 79), std::string(78, ' ')) << "row " << row;
  // These eight cells lie between the 0xDE at column 70 and the 0xDD at column 79 of the page text
  // in kPlaces. The two edge cells must have another attribute, so the field cannot be wider.
  for (int c = 71; c <= 78; ++c) EXPECT_EQ(AttributeAt(c, 24), 0x28) << "column " << c;
  EXPECT_NE(AttributeAt(70, 24), 0x28);
  EXPECT_NE(AttributeAt(79, 24), 0x28);
}

// What a help page must show. The title has no column because the test checks its centring, and
// each line starts at column 14.
struct HelpPage {
  int picture;
  std::string title;
  // Screen row and text. The row is also used as an index into a vector of 26 flags, so it must
  // not exceed 25.
  std::vector<std::pair<int, std::string>> lines;
};

// Texts are compared byte for byte, spelling and punctuation included, so a string here and the
// picture it describes have to change together. A row from 8 to 18 that is not listed must be
// blank on the page.
const std::vector<HelpPage> kHelpPages = {
    {45, "Change Directory",
     {{8, "Displays beginning directory and the current dir."},
      {10, "<Enter> defaults to current directory"},
      {12, "Any valid DOS directory format is acceptable input."},
      {14, "If entered directory does not exist, then it will"},
      {15, "re-prompt for a directory."}}},
    {46, "Change File Mask",
     {{8, "Displays current file mask."},
      {10, "<Enter> defaults to current file mask"},
      {12, "Any valid DOS file mask format is acceptable input."},
      {14, "This does not check for a valid mask format, so be"},
      {15, "sure to enter it correctly."}}},
    {47, "Display Ansi",
     {{8, "Displays Ansi file on CRT."},
      {10, "Change Delay is passed into display routine."},
      {11, "Change Video Mode is passed into display routine."},
      {13, "Menu with a list of files (up to 5000) matching the"},
      {14, "mask in the current directory is displayed. Control"},
      {15, "panel is located at the bottom."},
      {17, "During Display 'p'= Pause 's'=Snapshot <ESC>=Exit"}}},
    {48, "Execute VGA",
     {{8, "Executes an EXE or COM file from DOS."},
      {10, "Some graphics might comflict with the program, and"},
      {11, "return to the Main Menu or crash."},
      {13, "This simulates running it from the DOS prompt"}}},
    {49, "Display Capture",
     {{8, "Displays captured screen onto the CRT."},
      {10, "Puts the captured screen gotten from Display Ansi"},
      {11, "up for inspection."}}},
    {50, "Play/Stop MOD",
     {{8, "Will play a sound MODule in the background."},
      {10, "Slower systems may notice a slowdown. This will not"},
      {11, "work with a few memory managers, so boot floppy!"},
      {13, "Playing a new MOD automatically stops the old one."},
      {15, "Has PC Squeakr,SB,Disney, etc.."}}},
    {51, "Change Delay",
     {{8, "Slows down the ansi display routine x number of"},
      {9, "milliseconds per every character displayed."},
      {11, "On an XT 0 is recommended, but for high speed"},
      {12, "machines, a delay above 2 is recommended."}}},
    {52, "Change Video Mode",
     {{8, "Sets the ansi display graphics mode. Program will"}, {9, "allways stay 80x25 mode."}}},
    {53, "Change MOD Volume",
     {{8, "Sets the MOD volume."},
      {10, "This may be adjusted while MOD is playing. For those"},
      {11, "of you too lazy to reach around for that volume"},
      {12, "control on the card."}}},
    {54, "Screen Saver Timer",
     {{8, "Sets the time delay between keystrokes that the"},
      {9, "screen-saver activates."},
      {11, "1 min. is the minimum and 30 is the maximum. The"},
      {12, "screen saver is still active during a shell."}}},
    {55, "HELP & Information",
     {{8, "In most Sub-Menus, the <ESC> or a similar will be"},
      {9, "stated as the abort/excape key to return back to"},
      {10, "the previous menu."},
      {12, "I tried to make this semi-user-friendly..really!"}}},
    {56, "Mouse On/Off",
     {{8, "Toggles mouse support."},
      {10, "Some animation will be lost with mouse supported."},
      {11, "But ansi's are not affected."}}},
    {57, "Exit to Dos/Shell",
     {{8, "Exits to DOS or Shells to DOS."},
      {10, "MOD and screen saver are still active in the shell."},
      {11, "But ansi's are not affected."}}},
};

TEST_F(Catalogue, HelpPagesCarryTheirTitleAndLines) {
  for (const HelpPage& page : kHelpPages) {
    ClearScreen();
    DrawScreen(page.picture);
    // Made after drawing, so the dump added to a failure shows this page.
    SCOPED_TRACE("picture " + std::to_string(page.picture) + "\n" + ScreenDump());
    // The title stands centred inside the title box, columns 28-51 of row 3.
    const std::string inside = ScreenText(3, 28, 51);
    // A missing title must stop the test here, since the arithmetic below needs a real position.
    const std::size_t at = inside.find(page.title);
    ASSERT_NE(at, std::string::npos);
    const std::size_t after = inside.size() - at - page.title.size();
    // An odd number of spare cells cannot be split evenly, so a difference of one is allowed:
    // "Execute VGA" leaves 24 - 11 = 13, or 6 and 7. The values are unsigned, so the smaller is
    // taken from the larger.
    EXPECT_LE(at > after ? at - after : after - at, 1u);
    EXPECT_EQ(CharacterAt(27, 3), 0xBA);
    EXPECT_EQ(CharacterAt(52, 3), 0xBA);
    // With 26 entries, screen rows 1 to 25 can be used as indexes unchanged.
    std::vector<bool> written(26, false);
    for (const auto& [row, text] : page.lines) {
      EXPECT_EQ(ScreenText(row, 14, 13 + static_cast<int>(text.size())), text) << "row " << row;
      // Columns 12 and 13 are the margin between the frame and the text.
      EXPECT_EQ(ScreenText(row, 12, 13), "  ") << "row " << row;
      written[row] = true;
    }
    for (int row = 8; row <= 18; ++row) {
      if (!written[row]) {
        // Catches a line that the picture has and the table lacks, over all 56 cells inside the
        // frame.
        EXPECT_EQ(ScreenText(row, 12, 67), std::string(56, ' ')) << "row " << row;
      }
    }
    EXPECT_EQ(CharacterAt(11, 7), 0xC9);
    EXPECT_EQ(CharacterAt(68, 19), 0xBC);
  }
}

}  // namespace
