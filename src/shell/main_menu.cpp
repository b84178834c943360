/*
 * Draws the item list with its highlight bar and turns keys, wheel notches and clicks into an item
 * number. WaitForKeyOrClick only finds out that something has happened: a key is left unread for
 * MainMenu, while a click leaves its cell in Settings.MouseRow. MainMenu tells the two apart by
 * asking again whether a key waits. The number goes back through `choice` once the loop has ended,
 * from the clicked row or from the highlighted item.
 */
#include "shell/main_menu.h"

#include <algorithm>
#include <cstdint>

#include "mouse/dialog_input.h"
#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "screens/draw_screen.h"
#include "screens/swinging_marks.h"

namespace {

constexpr int kItemColumn = 28;
constexpr int kLastItemColumn = kItemColumn + 27;
// Item 1 stands on row 7 and item 13 on row 19; drawing and the click test both rely on this
// offset.
constexpr int kRowOffset = 6;
constexpr unsigned kFirstClickColumn = 26;
constexpr unsigned kLastClickColumn = 53;
constexpr std::uint8_t kLeftArrow = 174;
constexpr std::uint8_t kRightArrow = 175;
// The arrows fade in and out again; the last colour is the bar's own, so
// the glyphs stay in their cells unseen.
constexpr int kArrowColours[] = {0, 8, 4, 12, 4, 8, 1};

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kEnter = 13;
// The arrow and function key values are scan codes, which ReadKeyCode gives as a second code after
// a 0.
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kF1 = 59;
constexpr std::uint8_t kF10 = 68;

void WriteItem(const std::string& text, int item, bool highlighted) {
  GotoCell(kItemColumn, item + kRowOffset);
  SetForeground(highlighted ? 11 : 0);
  SetBackground(highlighted ? 1 : 3);
  WriteText(text);
}

void AnimateArrows(int row) {
  SwingMarks({.row = row,
              .leftColumn = kItemColumn,
              .rightColumn = kLastItemColumn,
              .leftGlyph = kLeftArrow,
              .rightGlyph = kRightArrow,
              .background = 1,
              .colours = kArrowColours});
}

// Any of the three buttons counts. With 13 items the rows from 7 to 19 are accepted, so a row that
// passes always gives an item from 1 to 13.
bool ClickOnItem(int count) {
  const bool button = Settings.MouseLeft || Settings.MouseMiddle || Settings.MouseRight;
  return button && Settings.MouseRow >= 1u + kRowOffset &&
         Settings.MouseRow <= static_cast<unsigned>(count + kRowOffset) && Settings.MouseColumn >= kFirstClickColumn &&
         Settings.MouseColumn <= kLastClickColumn;
}

// Waits for a key, a click on an item or, with mouse support on, a notch of
// the wheel; gives the scan code of the arrow key the notch stands for, 0
// for the others.
std::uint8_t WaitForKeyOrClick(int count) {
  for (;;) {
    if (Settings.MouseEnabled) {
      MousePoll(Settings.MouseColumn, Settings.MouseRow, Settings.MouseLeft, Settings.MouseMiddle,
                Settings.MouseRight);
      if (ClickOnItem(count)) return 0;
      if (const std::uint8_t arrow = WheelArrowKey(); arrow != 0) return arrow;
    }
    if (KeyWaiting()) return 0;
  }
}

}  // namespace

void MainMenu(int& choice, const std::array<std::string, kMenuItemCount>& items, int startItem) {
  const PointerAsFound pointer;
  // The list has room for the stored texts only; an item number outside it
  // opens on the first item.
  const int count = std::clamp(choice, 1, kMenuItemCount);
  const std::array<std::string, kMenuItemCount> texts = items;
  const auto text = [&texts](int item) -> const std::string& { return texts[item - 1]; };

  Settings.MouseRow = 0;
  Settings.MouseColumn = 0;
  bool finished = false;
  bool byMouse = false;
  SetBackground(0);
  ClearScreen();
  DrawScreen(4);
  SetForeground(0);
  SetBackground(3);
  for (int i = 1; i <= count; ++i) {
    GotoCell(kItemColumn, i + kRowOffset);
    WriteText(text(i));
  }
  // A start item outside the list would index past the texts, so it falls back to the first.
  int current = (startItem >= 1 && startItem <= count) ? startItem : 1;
  if (Settings.MouseEnabled) {
    MouseShow();
    MouseSetPosition(1, 1);
  }
  ForgetWheelSteps();

  while (!finished) {
    Settings.MouseColumn = 0;
    Settings.MouseRow = 0;
    WriteItem(text(current), current, true);
    if (!Settings.MouseEnabled) AnimateArrows(current + kRowOffset);
    const std::uint8_t arrow = WaitForKeyOrClick(count);
    // The wait gives 0 for a key as well as for a click, but a key is still waiting then; if both
    // came together the key wins. The `continue` matters: it skips the reset of MouseRow further
    // down, which would wipe the clicked row before it is turned into an item.
    if (arrow == 0 && !KeyWaiting()) {
      finished = true;
      byMouse = true;
      continue;
    }
    std::uint8_t c = arrow != 0 ? arrow : ReadKeyCode();
    if (c == kEsc) {
      current = 13;
      finished = true;
    }
    if (c == 'h') {
      current = 11;
      finished = true;
    }
    if (c == 'm') {
      current = 12;
      finished = true;
    }
    // The second half of a special key is read here. A wheel notch arrives as a bare scan code,
    // without the 0, and so reads nothing more.
    if (c == 0) c = ReadKeyCode();
    Settings.MouseColumn = 0;
    Settings.MouseRow = 0;
    if (c >= kF1 && c <= kF10) {
      // F1 is 59 and gives 59 - 58 = 1, F10 is 68 and gives 10; items 11 to 13 have no function
      // key.
      current = c - (kF1 - 1);
      finished = true;
    }
    if (c == kUp) {
      WriteItem(text(current), current, false);
      // The bar wraps at both ends: Up on item 1 goes to the last item, Down on the last to item
      // 1.
      current = current > 1 ? current - 1 : count;
      WriteItem(text(current), current, true);
    }
    if (c == kDown) {
      WriteItem(text(current), current, false);
      current = current < count ? current + 1 : 1;
      WriteItem(text(current), current, true);
    }
    if (c == kEnter) finished = true;
  }

  SetForeground(0);
  SetBackground(3);
  // A click on row 9 gives 9 - 6 = 3. The bar does not follow a click, so `current` may be another
  // item then.
  choice = byMouse ? static_cast<int>(Settings.MouseRow) - kRowOffset : current;
  if (Settings.MouseEnabled) MouseHide();
  SetBackground(0);
}
