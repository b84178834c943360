#include "help/help_browser.h"

#include <algorithm>
#include <cstdint>

#include "mouse/dialog_input.h"
#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "screens/draw_screen.h"
#include "screens/swinging_marks.h"

namespace {

constexpr int kTopicColumn = 26;
constexpr int kLastTopicColumn = kTopicColumn + 27;
constexpr int kRowOffset = 6;
constexpr int kListPicture = 2;
constexpr int kPictureBeforePages = 44;
// "<ESC>" in the list's legend.
constexpr unsigned kEscRow = 5;
constexpr unsigned kFirstEscColumn = 27;
constexpr unsigned kLastEscColumn = 31;

constexpr int kText = 15, kTextBackground = 0;
constexpr int kHighlight = 0, kHighlightBackground = 3;
constexpr std::uint8_t kMark = 254;
// The marks pulse up from black to white and fade into the bar's cyan.
constexpr int kMarkColours[] = {0, 8, 7, 15, 7, 8, 3};
// The pause after a key or click is seen, and on either side of a page's
// wait, so that one press is not taken twice.
constexpr unsigned kSettleMs = 100;

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kNoKey = 0;

using Topics = std::array<std::string, kMenuItemCount>;

void ForgetPointer() {
  Settings.MouseColumn = 0;
  Settings.MouseRow = 0;
}

bool PointerOnTopic(int count) {
  return Settings.MouseRow >= 1u + kRowOffset && Settings.MouseRow <= static_cast<unsigned>(count + kRowOffset) &&
         Settings.MouseColumn >= static_cast<unsigned>(kTopicColumn) &&
         Settings.MouseColumn <= static_cast<unsigned>(kLastTopicColumn);
}

bool PointerOnEsc() {
  return Settings.MouseRow == kEscRow && Settings.MouseColumn >= kFirstEscColumn &&
         Settings.MouseColumn <= kLastEscColumn;
}

void WriteTopic(const Topics& topics, int topic, bool highlighted) {
  GotoCell(kTopicColumn, topic + kRowOffset);
  SetForeground(highlighted ? kHighlight : kText);
  SetBackground(highlighted ? kHighlightBackground : kTextBackground);
  WriteText(topics[topic - 1]);
}

void DrawList(const Topics& topics, int count) {
  ClearScreen();
  DrawScreen(kListPicture);
  if (Settings.MouseEnabled) MouseShow();
  ForgetPointer();
  // The colours are white on black here: at the opening and after a page.
  for (int topic = 1; topic <= count; ++topic) {
    GotoCell(kTopicColumn, topic + kRowOffset);
    WriteText(topics[topic - 1]);
  }
}

void Highlight(const Topics& topics, int highlighted) {
  ForgetPointer();
  WriteTopic(topics, highlighted, true);
  if (Settings.MouseEnabled) return;
  SwingMarks({.row = highlighted + kRowOffset,
              .leftColumn = kTopicColumn,
              .rightColumn = kLastTopicColumn,
              .leftGlyph = kMark,
              .rightGlyph = kMark,
              .background = kHighlightBackground,
              .colours = kMarkColours});
}

// Gives the scan code of the arrow key that a notch of the wheel stands
// for, 0 for a key or a click.
std::uint8_t WaitForKeyOrClick(int count) {
  for (;;) {
    if (Settings.MouseEnabled) {
      PollMouseIntoSettings();
      if (DialogButtonDown() && (PointerOnTopic(count) || PointerOnEsc())) return 0;
      if (const std::uint8_t arrow = WheelArrowKey(); arrow != 0) return arrow;
    }
    if (KeyWaiting()) return 0;
  }
}

void MoveHighlight(const Topics& topics, int count, int& highlighted, int step) {
  WriteTopic(topics, highlighted, false);
  highlighted += step;
  if (highlighted < 1) highlighted = count;
  if (highlighted > count) highlighted = 1;
  WriteTopic(topics, highlighted, true);
}

// A page waits for any key or, with mouse support on, any button; the key
// is kept in LastKey.
void WaitOnPage() {
  Settings.LastKey = kNoKey;
  WaitForButtonOrKey();
  if (KeyWaiting()) Settings.LastKey = ReadKeyCode();
}

}  // namespace

void HelpBrowser(int count, Topics topics) {
  const PointerAsFound pointer;
  // The list has room for the stored texts only.
  count = std::clamp(count, 1, kMenuItemCount);
  bool chosen = false;
  bool byMouse = false;
  bool leaveByMouse = false;
  SetForeground(kText);
  SetBackground(kTextBackground);
  int highlighted = 1;
  ForgetWheelSteps();
  if (Settings.MouseEnabled) {
    MouseShow();
    MouseSetPosition(1, 1);
  }

  for (;;) {
    DrawList(topics, count);
    while (!chosen) {
      Highlight(topics, highlighted);
      const std::uint8_t arrow = WaitForKeyOrClick(count);
      if (arrow != 0) {
        ForgetPointer();
        MoveHighlight(topics, count, highlighted, arrow == kUp ? -1 : +1);
        continue;
      }
      DelayMs(kSettleMs);
      if (!KeyWaiting()) {
        chosen = true;
        byMouse = true;
        break;
      }
      std::uint8_t c = ReadKeyCode();
      if (c == 0) {
        c = ReadKeyCode();
        ForgetPointer();
        if (c == kUp) MoveHighlight(topics, count, highlighted, -1);
        if (c == kDown) MoveHighlight(topics, count, highlighted, +1);
      }
      if (c == kEnter) chosen = true;
      // The pointer stays as it is: the menu that follows shows it anyway.
      if (c == kEsc) return;
    }

    SetForeground(kText);
    SetBackground(kTextBackground);
    // The highlight does not follow a click.
    int topic = highlighted;
    if (byMouse) {
      if (PointerOnEsc()) {
        topic = 0;
        leaveByMouse = true;
      } else {
        topic = static_cast<int>(Settings.MouseRow) - kRowOffset;
      }
    }
    if (Settings.MouseEnabled) MouseHide();
    ClearScreen();
    if (topic >= 1 && topic <= count) DrawScreen(kPictureBeforePages + topic);
    if (Settings.MouseEnabled) MouseShow();
    chosen = false;
    byMouse = false;
    DelayMs(kSettleMs);
    if (!leaveByMouse) WaitOnPage();
    DelayMs(kSettleMs);
    if (Settings.MouseEnabled) MouseHide();
    if (leaveByMouse || Settings.LastKey == kEsc) return;
  }
}
