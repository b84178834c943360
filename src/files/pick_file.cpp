#include "files/pick_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/display_name.h"
#include "files/write_cells.h"
#include "mouse/dialog_input.h"
#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "platform/machine/open_for_reading.h"
#include "platform/sauce/sauce.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"

namespace {

constexpr int kPageSize = 100;
constexpr int kPageRows = 20;
constexpr int kSlotWidth = 15;
constexpr int kPickerPicture = 13;
constexpr int kLegendRow = 24;
constexpr unsigned kStepPauseMs = 125;
constexpr int kNoKey = -1;

constexpr int kListForeground = 8, kListBackground = 7;
constexpr int kHighlightForeground = 11, kHighlightBackground = 0;
constexpr int kPageForeground = 10, kPageBackground = 2;

// The list's frame has nothing on its bottom edge (row 22), so the full name
// of the highlighted entry goes there as the title goes on the top edge:
// "╡ name ╞" in the title's colours, from column 3, cut to leave at least
// one line cell before the corner. The note that names were left out goes
// on the top edge of the legend's box (row 23) in the same way. The start
// that all names share, when the entries leave it out, goes on the top edge
// (row 1) left of the title, which stands from column 32: "╡ start... ╞",
// with at least one line cell before the title.
constexpr int kFullNameRow = 22, kUnlistedRow = 23, kSharedStartRow = 1;
constexpr int kLabelColumn = 3, kLabelEndColumn = 78, kSharedStartEndColumn = 30;
constexpr std::string_view kMoreMark = "...";
constexpr int kTitleForeground = 14, kFrameForeground = 15, kLegendFrameForeground = 11, kFrameBackground = 1;
constexpr char kDoubleLine = '\xCD', kDoubleLeft = '\xB5', kDoubleRight = '\xC6';
constexpr char kSingleLine = '\xC4', kSingleLeft = '\xB4', kSingleRight = '\xC3';

enum class PageTurn { None, Next, Previous };

struct PickerState {
  FileNameTable* table = nullptr;
  std::vector<std::string> shown;  // entry k as the list shows it: shown[k - 1]
  std::string sharedStart;         // what every entry leaves out, or empty
  int count = 0;
  int pageCount = 1;
  int page = 1;
  int first = 1, last = 1;
  int column = 1, row = 1;  // of the highlight on the page

  int Highlighted() const { return kPageSize * (page - 1) + kPageRows * (column - 1) + row; }
};

void PlaceHighlight(PickerState& state, int entry) {
  const int place = entry - kPageSize * (state.page - 1);
  state.column = (place + kPageRows - 1) / kPageRows;
  state.row = place - kPageRows * (state.column - 1);
}

void WriteEntry(const PickerState& state, int entry, int foreground, int background) {
  const int place = entry - kPageSize * (state.page - 1);
  const int column = (place + kPageRows - 1) / kPageRows;
  const int row = place - kPageRows * (column - 1);
  SetForeground(foreground);
  SetBackground(background);
  GotoCell(3 + kSlotWidth * (column - 1), row + 1);
  WriteCells(state.shown[static_cast<std::size_t>(entry - 1)]);
}

// Writes "left text right" from kLabelColumn on `row`, the text in the
// title colours, the brackets and the line that follows to `endColumn` in
// the frame colour.
void WriteEdgeLabel(int row, const std::string& text, int frameForeground, char line, char left, char right,
                    int endColumn = kLabelEndColumn) {
  const std::string cells = KeepEndsOfCells(text, static_cast<std::size_t>(endColumn - kLabelColumn + 1 - 4));
  SetBackground(kFrameBackground);
  SetForeground(frameForeground);
  GotoCell(kLabelColumn, row);
  WriteCells(std::string(1, left) + " ");
  SetForeground(kTitleForeground);
  WriteCells(cells);
  SetForeground(frameForeground);
  const int after = kLabelColumn + 2 + static_cast<int>(cells.size());
  GotoCell(after, row);
  WriteCells(std::string(" ") + right + std::string(static_cast<std::size_t>(endColumn + 1 - after - 2), line));
}

// The shared start, followed by a mark for what each entry shows; a start
// too long for its room keeps both its ends, so that the part next to the
// entries' cells is seen.
void WriteSharedStart(const PickerState& state) {
  if (state.sharedStart.empty()) return;
  const std::size_t room = static_cast<std::size_t>(kSharedStartEndColumn - kLabelColumn + 1 - 4) - kMoreMark.size();
  WriteEdgeLabel(kSharedStartRow, KeepEndsOfCells(state.sharedStart, room) + std::string(kMoreMark),
                 kFrameForeground, kDoubleLine, kDoubleLeft, kDoubleRight, kSharedStartEndColumn);
}

// What the entry's description record says, read from the end of its file
// the first time the entry is highlighted and kept with the list: moving
// over a list of thousands reads one file end a move at most, and opening
// it reads none. A file that cannot be read has nothing to say.
const std::string& RecordSummary(FileNameTable& table, int entry) {
  const auto known = table.notes.find(entry);
  if (known != table.notes.end()) return known->second;
  std::string summary;
  int error = 0;
  const int fd = OpenForReading(FileTablePath(table, entry), FileKind::Regular, error);
  if (fd >= 0) {
    if (const std::optional<SauceRecord> sauce = ReadSauceOfDescriptor(fd)) summary = SauceSummaryCells(*sauce);
    ::close(fd);
  }
  return table.notes.emplace(entry, std::move(summary)).first->second;
}

void WriteFullName(const PickerState& state) {
  const int entry = state.Highlighted();
  WriteEdgeLabel(kFullNameRow, FullNameCells(FileTableName(*state.table, entry), RecordSummary(*state.table, entry)),
                 kFrameForeground, kDoubleLine, kDoubleLeft, kDoubleRight);
}

void WriteUnlistedNote(const FileNameTable& table) {
  if (table.unlisted == 0) return;
  WriteEdgeLabel(kUnlistedRow, "... and " + std::to_string(table.unlisted) + " more not listed",
                 kLegendFrameForeground, kSingleLine, kSingleLeft, kSingleRight);
}

void WriteTwoDigits(int column, int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%2d", value % 100);
  GotoCell(column, kLegendRow);
  WriteText(text);
}

void DrawPage(const PickerState& state) {
  ClearScreen();
  DrawScreen(kPickerPicture);
  for (int entry = state.first; entry <= state.last; ++entry) {
    WriteEntry(state, entry, kListForeground, kListBackground);
  }
  SetForeground(kPageForeground);
  SetBackground(kPageBackground);
  WriteTwoDigits(74, state.page);
  WriteTwoDigits(77, state.pageCount);
  WriteUnlistedNote(*state.table);
  WriteSharedStart(state);
  WriteFullName(state);
  WriteEntry(state, state.Highlighted(), kHighlightForeground, kHighlightBackground);
  if (Settings.MouseEnabled) {
    MouseShow();
    MouseSetPosition(1, 1);
  }
}

// Only the two entries concerned and the full name are written again; a
// move onto the entry that is highlighted already writes nothing.
void MoveHighlight(PickerState& state, int entry) {
  if (entry == state.Highlighted()) return;
  WriteEntry(state, state.Highlighted(), kListForeground, kListBackground);
  PlaceHighlight(state, entry);
  WriteFullName(state);
  WriteEntry(state, entry, kHighlightForeground, kHighlightBackground);
}

bool MouseIn(int firstColumn, int lastColumn) {
  return Settings.MouseRow == static_cast<unsigned>(kLegendRow) &&
         Settings.MouseColumn >= static_cast<unsigned>(firstColumn) &&
         Settings.MouseColumn <= static_cast<unsigned>(lastColumn);
}

bool AnyButton() { return Settings.MouseLeft || Settings.MouseRight || Settings.MouseMiddle; }

void PollMouse() {
  MousePoll(Settings.MouseColumn, Settings.MouseRow, Settings.MouseLeft, Settings.MouseMiddle,
            Settings.MouseRight);
}

// Waits for a key or, with mouse support on, a button or a notch of the
// wheel; gives the key code (the scan code after a 0, Up's or Down's for a
// notch), or kNoKey for a button with its position in the mouse fields.
int WaitForKeyOrButton() {
  Settings.MouseColumn = 0;
  Settings.MouseRow = 0;
  for (;;) {
    if (Settings.MouseEnabled) PollMouse();
    if (KeyWaiting()) break;
    if (Settings.MouseEnabled && AnyButton()) return kNoKey;
    if (const std::uint8_t arrow = WheelArrowKey(); arrow != 0) {
      Settings.MouseColumn = 0;
      Settings.MouseRow = 0;
      return arrow;
    }
  }
  int key = ReadKeyCode();
  if (key == 0) key = ReadKeyCode();
  Settings.MouseColumn = 0;
  Settings.MouseRow = 0;
  return key;
}

}  // namespace

void PickFile(int& index, FileNameTable& table, int count, std::uint8_t& exitFlag) {
  const PointerAsFound pointer;
  PickerState state;
  state.table = &table;
  // Neither the count nor the index may reach names that are not there.
  state.count = std::min(count, FileTableSize(table));
  if (state.count < 1) {
    index = count + 1;
    exitFlag = 1;
    return;
  }
  index = std::clamp(index, 1, state.count);
  // Shortened for the whole list at once, so that no two look alike.
  std::vector<std::string_view> names;
  names.reserve(static_cast<std::size_t>(state.count));
  for (int entry = 1; entry <= state.count; ++entry) names.push_back(FileTableName(table, entry));
  PickerListCells cells = PickerListNames(names);
  state.shown = std::move(cells.entries);
  state.sharedStart = std::move(cells.sharedStart);
  bool picked = false;
  state.pageCount = state.count <= kPageSize ? 1 : (state.count + kPageSize - 1) / kPageSize;
  state.page = index <= kPageSize ? 1 : (index + kPageSize - 1) / kPageSize;
  state.first = kPageSize * (state.page - 1) + 1;
  state.last = std::min(state.first + kPageSize - 1, state.count);
  PlaceHighlight(state, index);

  const auto pause = [] { DelayMs(kStepPauseMs); };
  ForgetWheelSteps();
  for (;;) {
    DrawPage(state);
    PageTurn turn = PageTurn::None;
    bool passOver = false;
    while (!passOver) {
      const int key = WaitForKeyOrButton();
      const int current = state.Highlighted();
      if (key == 27 || MouseIn(48, 50)) {
        index = state.count + 1;
        exitFlag = 1;
        if (Settings.MouseEnabled) MouseHide();
        return;
      }
      if (key == 72 || MouseIn(9, 9)) {
        pause();
        if (current > state.first) MoveHighlight(state, current - 1);
      }
      if (key == 80 || MouseIn(11, 11)) {
        pause();
        if (current < state.last) MoveHighlight(state, current + 1);
      }
      if (key == 75 || MouseIn(16, 17)) {
        pause();
        if (state.column > 1) MoveHighlight(state, current - kPageRows);
      }
      if (key == 77 || MouseIn(13, 14)) {
        pause();
        if (current + kPageRows <= state.last) MoveHighlight(state, current + kPageRows);
      }
      if (key == 71 || MouseIn(19, 22)) MoveHighlight(state, state.first);
      if (key == 79 || MouseIn(24, 26)) MoveHighlight(state, state.last);
      if (key == 73 || MouseIn(28, 31)) {
        pause();
        MoveHighlight(state, std::max(current - 10, state.first));
      }
      if (key == 81 || MouseIn(33, 36)) {
        pause();
        MoveHighlight(state, std::min(current + 10, state.last));
      }
      if (key == 13 || MouseIn(59, 63)) {
        picked = true;
        passOver = true;
      }
      if (key == '+' || MouseIn(5, 5)) {
        turn = PageTurn::Next;
        passOver = true;
      }
      if (key == '-' || MouseIn(7, 7)) {
        turn = PageTurn::Previous;
        passOver = true;
      }
      if (key == kNoKey && AnyButton() && Settings.MouseRow >= 2 && Settings.MouseRow <= 21 &&
          Settings.MouseColumn >= 3 && Settings.MouseColumn <= 77) {
        const int column = static_cast<int>(Settings.MouseColumn - 3) / kSlotWidth + 1;
        const int row = static_cast<int>(Settings.MouseRow) - 1;
        const int entry = state.first + kPageRows * (column - 1) + row - 1;
        if (entry <= state.last) {
          PlaceHighlight(state, entry);
          picked = true;
          passOver = true;
        }
      }
    }
    if (turn == PageTurn::Next && state.page < state.pageCount) {
      ++state.page;
      state.first += kPageSize;
      state.last = std::min(state.last + kPageSize, state.count);
      state.column = state.row = 1;
    }
    if (turn == PageTurn::Previous && state.page > 1) {
      --state.page;
      state.first -= kPageSize;
      state.last = state.first + kPageSize - 1;
      state.column = state.row = 1;
    }
    if (picked) {
      index = state.Highlighted();
      SetForeground(kListForeground);
      SetBackground(kListBackground);
      if (Settings.MouseEnabled) MouseHide();
      return;
    }
  }
}
