/*
 * Runs the file picker against a scripted console and judges it by the cells on the screen, the
 * index it leaves, the exit flag and the host's clock. A test queues its keys or mouse events
 * first and then calls PickFile, which works through them; the script has to end in a pick or an
 * Esc for the call to return. The fixture's Run supplies a table of numbered names, while the
 * tests about particular names build and free their own. Tables of cases drive the layout and
 * folder tests, and a timer hook looks at the screen while the picker is still waiting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "files/pick_file.h"
#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/pump.h"
#include "platform/text/utf8.h"
#include "state/file_table.h"
#include "state/program_settings.h"
#include "support/scripted_console.h"

namespace {

using std::chrono::milliseconds;

// An attribute byte holds the background in its high four bits and the text colour in its low
// four: 0x78 is colour 8 on colour 7.
constexpr std::uint8_t kListColours = 0x78;       // dark grey on light grey
constexpr std::uint8_t kHighlightColours = 0x0B;  // light cyan on black
constexpr std::uint8_t kPageFieldColours = 0x2A;  // light green on green

enum class Command { Up, Down, Left, Right, Home, End, PgUp, PgDn, Next, Previous, Enter, Esc };

struct KeySpelling {
  const char* name;
  bool letters;  // "H", "P", ... instead of the extended keys
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of its type.
void PrintTo(const KeySpelling& spelling, std::ostream* os) { *os << spelling.name; }

// Queues one key and returns; nothing moves until PickFile reads it. The scan code of a movement
// key is also the ASCII code of the letter that stands in for it, 72 being 'H' and 80 'P', so one
// number serves both spellings. '+', '-', Enter and Esc are plain characters and ignore `letters`.
void Press(ScriptedHost& host, Command command, bool letters) {
  auto extended = [&](std::uint8_t scan) {
    if (letters) {
      host.Key(scan);
    } else {
      host.ExtendedKey(scan);
    }
  };
  switch (command) {
    case Command::Up: return extended(72);
    case Command::Down: return extended(80);
    case Command::Left: return extended(75);
    case Command::Right: return extended(77);
    case Command::Home: return extended(71);
    case Command::End: return extended(79);
    case Command::PgUp: return extended(73);
    case Command::PgDn: return extended(81);
    case Command::Next: return host.Key('+');
    case Command::Previous: return host.Key('-');
    case Command::Enter: return host.Key(13);
    case Command::Esc: return host.Key(27);
  }
}

// Each name carries its entry number, which lets a test tell from the screen which entry is
// highlighted. %03d pads to at least three digits, so 7 gives F007.ANS and 9801 gives F9801.ANS,
// both well within the 16-byte buffer.
std::unique_ptr<FileNameTable, void (*)(FileNameTable*)> MakeTable(int count) {
  FileNameTable* table = NewFileTable();
  ResetFileTable(*table, "/art");
  char name[16];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(name, sizeof name, "F%03d.ANS", i);
    AddFileName(*table, name);
  }
  return {table, [](FileNameTable* t) { FreeFileTable(t); }};
}

struct Highlight {
  int entry = -1;  // the number in the name, -1 when nothing is highlighted
  int column = 0, row = 0;
  int found = 0;   // how many slots are in highlight colours
};

// Finds the highlight by colour alone, looking at the first cell of each of the page's 100 places.
// It goes on after a hit, so a highlight left behind on an old entry shows up as a count of 2.
Highlight HighlightOnScreen() {
  Highlight h;
  for (int slot = 0; slot < 5; ++slot) {
    for (int row = 2; row <= 21; ++row) {
      const int column = 3 + 15 * slot;
      if (AttributeAt(column, row) != kHighlightColours) continue;
      ++h.found;
      // Skips the 'F' and reads four cells: "001." gives 1, as stoi stops at the dot, and "9801"
      // is read whole.
      h.entry = std::stoi(ScreenText(row, column + 1, column + 4));
      h.column = column;
      h.row = row;
    }
  }
  return h;
}

class PickFileTest : public ScriptedConsoleTest {
 protected:
  void SetUp() override {
    ScriptedConsoleTest::SetUp();
    ResetProgramSettings();
    MouseReset();
    MouseDriverReport(80, 25, false, false, false);
  }
  void TearDown() override {
    // The mouse tests turn this on; turning it off here keeps it from reaching the next test.
    SetMouseEnabled(false);
    ScriptedConsoleTest::TearDown();
  }
  // Runs the picker on `count` names from `index`; returns what it left in index.
  int Run(int count, int index) {
    // Assigning frees the table of an earlier Run, so a test may call Run repeatedly. The member
    // keeps the new table alive until the next Run or the end of the test.
    table_ = MakeTable(count);
    PickFile(index, *table_, count, exitFlag);
    return index;
  }
  // Ends up 0 after a pick and 1 after Esc. Run does not clear it, so the loops that expect 0 set
  // it themselves before each call.
  std::uint8_t exitFlag = 0;

 private:
  // A unique_ptr with a function pointer as its deleter cannot be default-constructed, so it
  // starts out null with a deleter that does nothing.
  std::unique_ptr<FileNameTable, void (*)(FileNameTable*)> table_{nullptr, [](FileNameTable*) {}};
};

// One script of commands and the state it must end in. Entries count from 1 and fill a column of
// 20 before the next, 100 to a page: entry 250 is the 50th of page 3, so it stands in the third
// column, 3 + 15 * 2 = 33, at row 2 + 9 = 11.
struct LayoutCase {
  const char* name;
  int count;
  int index;
  std::vector<Command> commands;
  int entry, column, row;  // the highlight at the end, and its cell
  const char* pageField;   // columns 74-78 of row 24 without the "/" of the picture
  // 125 for each Up, Down, Left, Right, PgUp or PgDn, even one that cannot move; Home, End and the
  // page commands add nothing.
  int pausedMs;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class PickerLayout : public PickFileTest, public ::testing::WithParamInterface<std::tuple<LayoutCase, KeySpelling>> {};

TEST_P(PickerLayout, MovesTheHighlightAndShowsThePage) {
  const auto& [c, spelling] = GetParam();
  // The whole script, Esc included, is queued before the picker starts. No time goes by waiting
  // for a key, so the elapsed time checked below is made up of the pauses alone.
  for (Command command : c.commands) Press(host, command, spelling.letters);
  Press(host, Command::Esc, false);
  const int result = Run(c.count, c.index);
  // Esc reports one past the last entry, a number that no name in the list has.
  EXPECT_EQ(result, c.count + 1);
  EXPECT_EQ(exitFlag, 1);
  const Highlight h = HighlightOnScreen();
  EXPECT_EQ(h.found, 1) << ScreenDump();
  EXPECT_EQ(h.entry, c.entry) << ScreenDump();
  EXPECT_EQ(h.column, c.column);
  EXPECT_EQ(h.row, c.row);
  EXPECT_EQ(ScreenText(24, 74, 75) + "/" + ScreenText(24, 77, 78), c.pageField);
  for (int column : {74, 75, 77, 78}) EXPECT_EQ(AttributeAt(column, 24), kPageFieldColours) << column;
  EXPECT_EQ(host.Elapsed(), milliseconds(c.pausedMs)) << "the stepping commands pause 125 ms each";
}

using C = Command;
// Moves stop at the edges of the page as well as of the list. PgUp from 105 would reach 95, on
// page 1, and stops at 101; PgDn from 35 of 40 would reach 45 and stops at 40. Left and Right jump
// 20 entries and do nothing when no entry stands there, so 25 of 40 stays put on Right. Next and
// Previous land on the first entry of the page they turn to, but keep the highlight where it is
// when there is no such page.
const LayoutCase kLayoutCases[] = {
    {"OneEntryGoesNowhere", 1, 1, {C::Down, C::Right, C::End, C::PgDn, C::Up, C::Left, C::Home, C::PgUp}, 1, 3, 2, " 1/ 1", 750},
    {"HundredEndIsTheLastSlot", 100, 1, {C::End}, 100, 63, 21, " 1/ 1", 0},
    {"HundredNextKeepsThePage", 100, 1, {C::End, C::Next}, 100, 63, 21, " 1/ 1", 0},
    {"HundredOneNextShowsTheLastName", 101, 1, {C::Next}, 101, 3, 2, " 2/ 2", 0},
    {"HundredOnePreviousGoesBackToTheFirst", 101, 1, {C::Next, C::Previous}, 1, 3, 2, " 1/ 2", 0},
    {"FortyEnd", 40, 1, {C::End}, 40, 18, 21, " 1/ 1", 0},
    {"FortyPgDnStopsAtTheLast", 40, 35, {C::PgDn}, 40, 18, 21, " 1/ 1", 125},
    {"FortyRightWithNothingThere", 40, 25, {C::Right}, 25, 18, 6, " 1/ 1", 125},
    {"FortyRightToTheNextColumn", 40, 15, {C::Right}, 35, 18, 16, " 1/ 1", 125},
    {"UpFromTheTopOfAColumn", 40, 21, {C::Up}, 20, 3, 21, " 1/ 1", 125},
    {"DownFromTheBottomOfAColumn", 40, 20, {C::Down}, 21, 18, 2, " 1/ 1", 125},
    {"LeftInTheFirstColumn", 40, 5, {C::Left}, 5, 3, 6, " 1/ 1", 125},
    {"LeftToTheColumnBefore", 40, 25, {C::Left}, 5, 3, 6, " 1/ 1", 125},
    {"PgUpStopsAtTheFirst", 40, 5, {C::PgUp}, 1, 3, 2, " 1/ 1", 125},
    {"PgUpTenBack", 40, 25, {C::PgUp}, 15, 3, 16, " 1/ 1", 125},
    {"PgUpStopsAtTheFirstOfPageTwo", 250, 105, {C::PgUp}, 101, 3, 2, " 2/ 3", 125},
    {"PgDnTenOn", 40, 5, {C::PgDn, C::PgDn}, 25, 18, 6, " 1/ 1", 250},
    {"HomeOnPageTwo", 250, 150, {C::Home}, 101, 3, 2, " 2/ 3", 0},
    {"EndOnTheLastPage", 250, 201, {C::End}, 250, 33, 11, " 3/ 3", 0},
    {"DownStopsAtTheEndOfThePage", 250, 100, {C::Down}, 100, 63, 21, " 1/ 3", 125},
    {"UpStopsAtTheStartOfThePage", 250, 101, {C::Up}, 101, 3, 2, " 2/ 3", 125},
    {"OpensOn200", 250, 200, {}, 200, 63, 21, " 2/ 3", 0},
    {"OpensOn150", 250, 150, {}, 150, 33, 11, " 2/ 3", 0},
    {"NextOnTheLastPageStays", 250, 250, {C::Next}, 250, 33, 11, " 3/ 3", 0},
    {"PreviousOnTheFirstPageStays", 250, 7, {C::Previous}, 7, 3, 8, " 1/ 3", 0},
    {"PreviousFromTheLastPage", 250, 250, {C::Previous}, 101, 3, 2, " 2/ 3", 0},
    {"PreviousGivesAWholePage", 250, 250, {C::Previous, C::End}, 200, 63, 21, " 2/ 3", 0},
    {"RightInTheLastColumn", 250, 85, {C::Right}, 85, 63, 6, " 1/ 3", 125},
    {"NinetyNinePages", 9900, 9900, {C::Home}, 9801, 3, 2, "99/99", 0},
};

// Combine runs each layout case with both spellings. The last argument builds the test's name,
// such as HundredEnd..._Letters; GoogleTest needs these names to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickerLayout,
    ::testing::Combine(::testing::ValuesIn(kLayoutCases),
                       ::testing::Values(KeySpelling{"ExtendedKeys", false}, KeySpelling{"Letters", true})),
    [](const auto& named) {
      return std::string(std::get<0>(named.param).name) + "_" + std::get<1>(named.param).name;
    });

// Page 2 of 101 names holds a single entry, so the other 99 places must be blank. They held page 1
// a moment before, and a redraw that wrote just the new names would leave the old ones standing.
TEST_F(PickFileTest, DrawsEveryNameOfThePageInListColours) {
  host.Key('+');
  host.Key(27);
  Run(101, 50);
  EXPECT_EQ(ScreenText(2, 3, 10), "F101.ANS");
  for (int slot = 0; slot < 5; ++slot) {
    for (int row = 2; row <= 21; ++row) {
      if (slot == 0 && row == 2) continue;
      EXPECT_EQ(ScreenText(row, 3 + 15 * slot, 10 + 15 * slot), "        ") << "slot " << slot << " row " << row;
    }
  }
}

// Checks where the order turns: entry 20 ends the first column at row 21, entry 21 starts the
// second at column 18, and entry 100 ends the fifth, at 3 + 15 * 4 = 63.
TEST_F(PickFileTest, PageOneHoldsTheNamesColumnByColumn) {
  host.Key(27);
  Run(250, 1);
  EXPECT_EQ(ScreenText(2, 3, 10), "F001.ANS");
  EXPECT_EQ(ScreenText(21, 3, 10), "F020.ANS");
  EXPECT_EQ(ScreenText(2, 18, 25), "F021.ANS");
  EXPECT_EQ(ScreenText(21, 63, 70), "F100.ANS");
  EXPECT_EQ(AttributeAt(3, 2), kHighlightColours);
  for (int column = 18; column <= 25; ++column) EXPECT_EQ(AttributeAt(column, 2), kListColours);
  EXPECT_EQ(AttributeAt(26, 2), AttributeAt(26, 3)) << "names are not filled up with blanks";
}

// Enter leaves the index on the highlighted entry, but Esc moves it past the end. A caller that
// wants to open on the same name again has to keep the number itself, as the second Run does by
// passing 7.
TEST_F(PickFileTest, EnterPicksAndTheNextCallOpensOnThePick) {
  host.Key(13);
  EXPECT_EQ(Run(250, 7), 7);
  EXPECT_EQ(exitFlag, 0);
  EXPECT_EQ(CurrentAttribute(), kListColours);
  host.Key(27);
  EXPECT_EQ(Run(250, 7), 251);
  EXPECT_EQ(HighlightOnScreen().entry, 7);
  EXPECT_EQ(exitFlag, 1);
}

// The cells are CP437: the UTF-8 pair C3 A9 becomes the one cell 0x82, while ESC and BEL are
// stored as cells and not obeyed. A name of more than 12 cells keeps its extension, here as 7
// characters, "~" and ".ANS".
TEST_F(PickFileTest, LongAndStrangeNamesShowMappedInTwelveCells) {
  FileNameTable* table = NewFileTable();
  ResetFileTable(*table, "/art");
  AddFileName(*table, "my long piece.ANS");
  AddFileName(*table, "\x1b[2J\x07.ans");
  AddFileName(*table, "caf\xC3\xA9.ans");
  host.Key(27);
  int index = 1;
  PickFile(index, *table, 3, exitFlag);
  EXPECT_EQ(ScreenText(2, 3, 17), std::string("my long~.ANS") + "   ");
  EXPECT_EQ(ScreenText(3, 3, 12), "\x1b[2J\x07.ans ");
  EXPECT_EQ(ScreenText(4, 3, 11), "caf\x82.ans ");
  EXPECT_EQ(host.bells, 0) << "a byte of a name acted as a control";
  FreeFileTable(table);
}

// Row 22, the list frame's bottom edge, with `text` as its label, or row 23,
// the legend box's top edge: "╡ text ╞" from column 3 on the line.
std::string EdgeWithLabel(bool listFrame, const std::string& text) {
  const char line = listFrame ? '\xCD' : '\xC4';
  std::string row = listFrame ? "\xC8" : "\xDA";
  row += line;
  if (!text.empty()) row += std::string(listFrame ? "\xB5 " : "\xB4 ") + text + (listFrame ? " \xC6" : " \xC3");
  // Needs a label of at most 73 characters, as the subtraction is unsigned and would wrap round
  // below zero. With 72 the row has 2 + 2 + 72 + 2 = 78 cells here, gets one more line cell and
  // then the corner, 80 in all.
  row += std::string(79 - row.size(), line);
  return row + (listFrame ? "\xBC" : "\xBF");
}

// Each case opens the picker anew on entry 1 and moves from there. The last one goes to the end
// and back, so a long label has to replace a shorter one as well as the other way round.
TEST_F(PickFileTest, TheFullNameOfTheHighlightedEntryFollowsIt) {
  const std::string longest =
      "art_the_first_light_of_a_long_morning_over_the_harbour_seen_from_the_old_pier_at_dawn.ans";
  FileNameTable* table = NewFileTable();
  ResetFileTable(*table, "/art");
  AddFileName(*table, longest);
  AddFileName(*table, "art_the_final_word.ans");
  AddFileName(*table, "\x1b]0;evil\x07 caf\xC3\xA9.ans");
  // A name too long for the edge loses its middle: 34 characters from the front, three dots and 35
  // from the back make 72.
  const std::string cut = longest.substr(0, 34) + "..." + longest.substr(longest.size() - 35);
  const struct {
    std::vector<Command> commands;
    std::string label;
  } cases[] = {
      {{}, cut},
      {{C::Down}, "art_the_final_word.ans"},
      {{C::Down, C::Down}, "\x1b]0;evil\x07 caf\x82.ans"},
      {{C::End, C::Up, C::Up}, cut},
  };
  for (const auto& c : cases) {
    for (Command command : c.commands) Press(host, command, false);
    Press(host, Command::Esc, false);
    int index = 1;
    PickFile(index, *table, 3, exitFlag);
    EXPECT_EQ(ScreenText(22, 1, 80), EdgeWithLabel(true, c.label)) << ScreenDump();
    for (int column = 5; column < 5 + static_cast<int>(c.label.size()); ++column) {
      EXPECT_EQ(AttributeAt(column, 22), 0x1E) << "yellow on blue, like the title: column " << column;
    }
    // Columns 3 and 4 are the label's opening bracket and blank; like the line and corners they
    // keep the frame's white on blue.
    for (int column : {1, 2, 3, 4, 79, 80}) EXPECT_EQ(AttributeAt(column, 22), 0x1F) << column;
  }
  EXPECT_EQ(cut.size(), 72u);
  EXPECT_EQ(host.bells, 0) << "a byte of a name acted as a control";
  FreeFileTable(table);

  // A page command shows the name of the entry it highlights.
  host.Key('+');
  host.Key(27);
  Run(101, 50);
  EXPECT_EQ(ScreenText(22, 1, 80), EdgeWithLabel(true, "F101.ANS"));
}

TEST_F(PickFileTest, NamesLeftOutOfAFullListAreCountedUnderIt) {
  FileNameTable* table = NewFileTable();
  ResetFileTable(*table, "/art");
  AddFileName(*table, "A.ANS");
  host.Key(27);
  int index = 1;
  PickFile(index, *table, 1, exitFlag);
  EXPECT_EQ(ScreenText(23, 1, 80), EdgeWithLabel(false, "")) << "nothing left out, nothing said";

  // The count is set straight in the table, so the list need not be filled to its limit to get
  // this label.
  table->unlisted = 12345;
  host.Key(27);
  index = 1;
  PickFile(index, *table, 1, exitFlag);
  EXPECT_EQ(ScreenText(23, 1, 80), EdgeWithLabel(false, "... and 12345 more not listed"));
  // The label is 29 cells long, columns 5 to 33. Column 34 is its closing blank and 35 the
  // bracket, which has the box's own colour again.
  for (int column = 5; column < 5 + 29; ++column) EXPECT_EQ(AttributeAt(column, 23), 0x1E) << column;
  for (int column : {1, 3, 35, 80}) EXPECT_EQ(AttributeAt(column, 23), 0x1B) << column;
  FreeFileTable(table);
}

// A folder's names, in list order, and what the picker shows of them: the
// start they share on the frame's top edge ("" when the edge is the
// picture's own) and each entry's cells.
struct FolderCase {
  const char* name;
  std::vector<std::string> names;
  std::string sharedStart;
  std::vector<std::string> shown;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class PickerFolder : public PickFileTest, public ::testing::WithParamInterface<FolderCase> {};

// Entry `entry` of page 1 as its cells read, the blanks behind it dropped.
std::string EntryCells(int entry) {
  // For entry 21 the division gives 1 and the remainder 0, hence column 18, row 2. This holds for
  // entries 1 to 100, as the page is not taken into account.
  const int column = 3 + 15 * ((entry - 1) / 20);
  const int row = 2 + (entry - 1) % 20;
  std::string cells = ScreenText(row, column, column + 11);
  // If the cells are all blank, find_last_not_of returns npos; npos + 1 is 0, so the result is an
  // empty string.
  cells.erase(cells.find_last_not_of(' ') + 1);
  return cells;
}

// Lowers A to Z and leaves the other CP437 bytes alone, so that entries differing only in the case
// of a letter count as alike.
std::string Folded(std::string cells) {
  for (char& c : cells) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return cells;
}

TEST_P(PickerFolder, EntriesShowWhatFollowsTheStartTheyShare) {
  const FolderCase& c = GetParam();
  FileNameTable* table = NewFileTable();
  ResetFileTable(*table, "/art");
  for (const std::string& name : c.names) AddFileName(*table, name);
  host.Key(27);
  int index = 1;
  const int count = static_cast<int>(c.names.size());
  PickFile(index, *table, count, exitFlag);
  FreeFileTable(table);

  std::vector<std::string> shown;
  for (int entry = 1; entry <= count; ++entry) shown.push_back(EntryCells(entry));
  EXPECT_EQ(shown, c.shown) << ScreenDump();
  // Takes each pair once. Two names shortened to the same cells could not be told apart in the
  // list, so the way they are cut has to keep them different.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      EXPECT_NE(Folded(shown[i]), Folded(shown[j])) << c.names[i] << " and " << c.names[j] << " look alike";
    }
  }
  // The top edge: "╔═╡ start... ╞═...═╡ Select a File ╞", the title where
  // the picture has it.
  std::string edge = "\xC9\xCD";
  if (!c.sharedStart.empty()) edge += "\xB5 " + c.sharedStart + " \xC6";
  // The brackets and blanks add four cells to the shared start. With 24 characters of text, the
  // longest here, the edge has 30 cells at this point and gets one line cell before the title's
  // bracket in column 32.
  edge += std::string(31 - edge.size(), '\xCD');
  EXPECT_EQ(ScreenText(1, 1, 31), edge) << ScreenDump();
  EXPECT_EQ(ScreenText(1, 32, 48), "\xB5 Select a File \xC6");
  for (int column = 5; column < 5 + static_cast<int>(c.sharedStart.size()); ++column) {
    EXPECT_EQ(AttributeAt(column, 1), 0x1E) << "yellow on blue, like the title: column " << column;
  }
  // The bottom edge still shows the highlighted entry's name whole.
  const std::string first = HostTextCells(c.names.front());
  EXPECT_EQ(ScreenText(22, 5, 4 + static_cast<int>(first.size())), first);
}

// In these cases a shared start needs four characters and a name too long for its 12 cells. It
// ends after the last underscore in common, if there is one: goodbye and greetings also share a
// "g", which stays with the names. It may not use up a whole name, so "x84_default_art_" backs off
// to "x84_default_" and leaves "art_". Where the usual cut would make two entries alike, as
// "message~.ans" would, part of the tail is kept instead: "mess~ter.ans" and "mess~der.ans".
const FolderCase kFolderCases[] = {
    {"ABulletinBoardsArt",
     {"x84_default_art_goodbye.ans", "x84_default_art_greetins.ans", "x84_default_art_mainmenu.ans",
      "x84_default_art_message_area_footer.ans", "x84_default_art_message_area_header.ans",
      "x84_default_art_newuser.ans"},
     "x84_default_art_...",
     {"goodbye.ans", "greetins.ans", "mainmenu.ans", "mess~ter.ans", "mess~der.ans", "newuser.ans"}},
    {"TheStartEndsWhereAWordBegins",
     {"x84_default_art_goodbye.ans", "x84_default_art_greetings_long.ans"},
     "x84_default_art_...",
     {"goodbye.ans", "greetin~.ans"}},
    {"ASeriesShowsItsNumbersWhole",
     {"photo_2024_0001.ans", "photo_2024_0002.ans", "photo_2024_0100.ans"},
     "photo_2024_...",
     {"0001.ans", "0002.ans", "0100.ans"}},
    {"FourCharactersAreShared",
     {"abcdfirst_long.ans", "abcdsecond_long.ans"},
     "abcd...",
     {"first_l~.ans", "second_~.ans"}},
    {"ThreeAreNot", {"abcfirst_long.ans", "abcsecond_long.ans"}, "", {"abcfirs~.ans", "abcseco~.ans"}},
    {"NamesShownWholeKeepTheirStart", {"pic_0001.ans", "pic_0002.ans"}, "", {"pic_0001.ans", "pic_0002.ans"}},
    {"OneNameSharesWithNone", {"x84_default_art_greetings.ans"}, "", {"x84_def~.ans"}},
    {"ANameThatIsTheSharedStart",
     {"x84_default_art_", "x84_default_art_goodbye.ans", "x84_default_art_greetings.ans"},
     "x84_default_...",
     {"art_", "art_goo~.ans", "art_gre~.ans"}},
    {"ANameThatIsTheSharedStartAndAnExtension",
     {"x84_default_art.ans", "x84_default_art_2.ans"},
     "x84_default_...",
     {"art.ans", "art_2.ans"}},
    {"CaseMakesTheStartsDiffer",
     {"X84_default_art_goodbye.ans", "x84_default_art_greetings.ans"},
     "",
     {"X84_~bye.ans", "x84_~ngs.ans"}},
    // UTF-8: "è" and "é" share their first byte, not their character.
    {"TheStartEndsOnACharacter",
     {"abcdefgh\xC3\xA8long_two.ans", "abcdefgh\xC3\xA9long_one.ans"},
     "abcdefgh...",
     {"\x8Along_t~.ans", "\x82long_o~.ans"}},
    {"AByteThatIsNoUtf8IsACharacterOfItsOwn",
     {"abcdefgh\xC3\xA9_long_one.ans", "abcdefgh\xC3x_long_two.ans"},
     "abcdefgh...",
     {"\x82_long_~.ans", "\xA8x_long~.ans"}},
    {"ALongStartKeepsBothEndsOnTheEdge",
     {"sixteen_colors_archive_pack_2019_artist_one.ans", "sixteen_colors_archive_pack_2019_artist_two.ans"},
     "sixteen_c...9_artist_...",
     {"one.ans", "two.ans"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PickerFolder, ::testing::ValuesIn(kFolderCases),
                         [](const auto& named) { return std::string(named.param.name); });

// The screen as it stood while the picker waited, sampled by the timer.
struct Marker {
  // The state is static because the timer vector takes a plain function, which has no object to
  // keep it in.
  static inline InterruptHandler chained = nullptr;
  static inline int ticks = 0;
  static inline int highestShowCounter = -99;
  static void Tick() {
    // Written straight into the screen, so it stays until something draws that cell again. Column
    // 48 starts the fourth column, entries 61 to 80, and row 12 is its eleventh place.
    if (++ticks == 2) Screen().CharAt(48, 12) = '#';  // in the name of entry 71
    // The counter is 0 while the pointer shows and -1 when it is hidden, so the highest value
    // tells whether it showed at any tick.
    highestShowCounter = std::max(highestShowCounter, MouseDriver().showCounter);
    if (chained) chained();
  }
  // The old vector has to be put back before the next Install. If Tick were still in place, it
  // would be saved as its own predecessor and call itself without end.
  static void Install() {
    ticks = 0;
    highestShowCounter = -99;
    chained = GetTimerVector();
    SetTimerVector(&Tick);
  }
};

// The mark sits in an entry that no case moves from or to, so it survives unless the whole list is
// drawn again. With 100 names there is no second page: '+' leaves the highlight on entry 1 and
// still redraws.
TEST_F(PickFileTest, AMoveRewritesOnlyTheTwoEntriesAndAPageCommandRedrawsAll) {
  const struct {
    std::uint8_t ascii, scan;
    int entry;
    bool markerStays;
  } cases[] = {{0, 80, 2, true}, {0, 79, 100, true}, {'+', 0, 1, false}};
  for (const auto& c : cases) {
    Marker::Install();
    const milliseconds start = host.Elapsed();
    // The key waits until 400 ms so that the second tick can place the mark on the finished page
    // before the command arrives.
    host.KeyAt(start + milliseconds(400), c.ascii, c.scan);
    host.KeyAt(start + milliseconds(900), 27);
    Run(100, 1);
    SetTimerVector(Marker::chained);
    EXPECT_GE(Marker::ticks, 2);
    EXPECT_EQ(HighlightOnScreen().entry, c.entry);
    EXPECT_EQ(CharacterAt(48, 12) == '#', c.markerStays) << ScreenDump();
  }
}

class PickerMouse : public PickFileTest {
 protected:
  void SetUp() override {
    PickFileTest::SetUp();
    SetMouseEnabled(true);
  }
};

// A place is 15 columns wide, its blank end included: columns 3 and 17 both pick entry 1, and 18
// begins entry 21. The page counts too: opened on 150 the list shows page 2, where column 40, row
// 10 is 100 + 40 + 9 = 149.
TEST_F(PickerMouse, ClickOnANamePicksIt) {
  const struct {
    int count, index, column, row, picked;
  } cases[] = {{250, 1, 3, 2, 1},     {250, 1, 17, 2, 1},     {250, 1, 18, 2, 21},  {250, 1, 77, 21, 100},
               {250, 150, 3, 2, 101}, {250, 150, 40, 10, 149}, {250, 201, 33, 11, 250}};
  for (const auto& c : cases) {
    host.Click(c.column, c.row);
    exitFlag = 0;
    EXPECT_EQ(Run(c.count, c.index), c.picked) << c.column << "," << c.row;
    EXPECT_EQ(exitFlag, 0);
    EXPECT_EQ(MouseDriver().showCounter, -1) << "the pointer is hidden again on leaving";
    host.Advance(milliseconds(100));
  }
}

// Page 3 of 250 names ends at 250, so column 63, row 2 would be entry 281; with 40 names column
// 33, row 2 would be 41. The remaining clicks fall just outside the list, at columns 2 and 78 and
// rows 1 and 22. The Esc at 500 ms is what has to end the call.
TEST_F(PickerMouse, ClickWhereNoNameStandsDoesNothing) {
  const struct {
    int count, index, column, row;
  } cases[] = {{250, 201, 63, 2}, {250, 201, 77, 21}, {250, 201, 48, 12}, {40, 1, 33, 2},
               {40, 1, 2, 2},     {40, 1, 78, 2},     {40, 1, 10, 22},    {40, 1, 10, 1}};
  for (const auto& c : cases) {
    const milliseconds start = host.Elapsed();
    host.Click(c.column, c.row);
    host.KeyAt(start + milliseconds(500), 27);
    EXPECT_EQ(Run(c.count, c.index), c.count + 1) << c.column << "," << c.row;
    EXPECT_EQ(HighlightOnScreen().entry, c.index) << c.column << "," << c.row;
  }
}

// From entry 45 the commands lead to different entries, so the result tells which one a column
// stands for: 44 and 46 for Up and Down, 25 and 65 for Left and Right, 35 and 55 for PgUp and
// PgDn. Column 5 turns to page 2. Where 45 is expected, the click leaves the highlight alone.
TEST_F(PickerMouse, TheLegendZonesActLikeTheirKeys) {
  const struct {
    int column;
    int entry;  // from entry 45 of 250
    int page;
  } cases[] = {{9, 44, 1},   {11, 46, 1},  {16, 25, 1},  {17, 25, 1},  {13, 65, 1},  {14, 65, 1},
               {19, 1, 1},   {22, 1, 1},   {24, 100, 1}, {26, 100, 1}, {28, 35, 1},  {31, 35, 1},
               {33, 55, 1},  {36, 55, 1},  {5, 101, 2},  {7, 45, 1},   {8, 45, 1},   {10, 45, 1},
               {12, 45, 1},  {15, 45, 1},  {18, 45, 1},  {23, 45, 1},  {27, 45, 1},  {32, 45, 1},
               {37, 45, 1},  {47, 45, 1},  {51, 45, 1},  {58, 45, 1},  {64, 45, 1}};
  for (const auto& c : cases) {
    const milliseconds start = host.Elapsed();
    host.MouseAt(start, c.column, 24, false, true);  // any button will do
    // Released after 50 ms, within the 125 ms pause of a step, so that the press makes one step
    // and does not repeat.
    host.MouseAt(start + milliseconds(50), c.column, 24);
    host.KeyAt(start + milliseconds(500), 27);
    EXPECT_EQ(Run(250, 45), 251) << "column " << c.column;
    EXPECT_EQ(HighlightOnScreen().entry, c.entry) << "column " << c.column;
    EXPECT_EQ(std::stoi(ScreenText(24, 74, 75)), c.page) << "column " << c.column;
  }
}

// Columns 48 to 50 answer as Esc, giving 41 for 40 names and setting the flag. Columns 59 and 63
// answer as Enter and pick the highlighted entry 3, wherever the pointer is.
TEST_F(PickerMouse, EscAndEnterOnTheLegend) {
  for (int column : {48, 49, 50}) {
    host.Click(column, 24);
    exitFlag = 0;
    EXPECT_EQ(Run(40, 3), 41) << column;
    EXPECT_EQ(exitFlag, 1);
    EXPECT_EQ(MouseDriver().showCounter, -1);
    host.Advance(milliseconds(100));
  }
  for (int column : {59, 63}) {
    host.Click(column, 24);
    exitFlag = 0;
    EXPECT_EQ(Run(40, 3), 3) << column;
    EXPECT_EQ(exitFlag, 0);
    host.Advance(milliseconds(100));
  }
}

TEST_F(PickerMouse, AHeldButtonStepsEvery125Ms) {
  // Held on the down arrow from 0 to 1060 ms: steps at 125, 250, ... 1125.
  host.MouseAt(milliseconds(0), 11, 24, true);
  // The ninth step begins at 1000 ms, with the button still down, and ends at 1125, after the
  // release. Nine steps lead from entry 1 to 10.
  host.MouseAt(milliseconds(1060), 11, 24, false);
  host.KeyAt(milliseconds(2000), 27);
  Marker::Install();
  Run(250, 1);
  SetTimerVector(Marker::chained);
  EXPECT_EQ(HighlightOnScreen().entry, 10);
  EXPECT_EQ(Marker::highestShowCounter, 0) << "the pointer shows while the picker waits";

  // Held long enough, it stops at the last entry of the page.
  const milliseconds start = host.Elapsed();
  host.MouseAt(start, 11, 24, true);
  // 3000 ms would be enough for 24 steps, but five already bring 95 to 100.
  host.MouseAt(start + milliseconds(3000), 11, 24, false);
  host.KeyAt(start + milliseconds(3500), 27);
  Run(250, 95);
  EXPECT_EQ(HighlightOnScreen().entry, 100);
}

// With the mouse on, the first click would pick entry 1 and the second would act as Esc. Here 72
// is the letter 'H', which moves from 5 up to 4. The Enter at 600 ms falls into the pause after
// that step, 500 to 625 ms, and must still be taken.
TEST_F(PickFileTest, WithoutMouseSupportClicksAreNotSeen) {
  host.Click(3, 2);
  host.Click(49, 24);
  host.KeyAt(milliseconds(500), 72);
  host.KeyAt(milliseconds(600), 13);
  EXPECT_EQ(Run(40, 5), 4);
  EXPECT_EQ(exitFlag, 0);
}

}  // namespace
