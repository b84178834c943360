/*
 * Lets the user move a marker along a scale of 0 to 100 percent. Steps change only `gPercent` and
 * the screen; `volume` is written when a choice ends the dialog, and the four channels are set
 * after the loop, after Esc too. Each move restores the dot under the old marker where needed,
 * then draws the new one.
 */
#include "music/change_mod_volume.h"

#include "mouse/dialog_input.h"
#include "mouse/mouse.h"
#include "platform/audio/mod_player.h"
#include "platform/machine/console.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"

namespace {

constexpr int kScaleRow = 10;
constexpr int kScaleFirstColumn = 15;
constexpr int kScaleLastColumn = 65;
constexpr std::uint8_t kDot = 249, kLeftHalf = 221, kRightHalf = 222;
constexpr int kDotColour = 15, kMarkerColour = 13;

constexpr std::uint8_t kEsc = 27, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79, kPgUp = 73, kPgDn = 81,
                       kEnter = 13;

std::uint8_t gLastKey = 0;
bool gFinished = false;
int gPercent = 0;

bool KnownKey(std::uint8_t k) {
  return k == kEsc || k == kLeft || k == kRight || k == kHome || k == kEnd || k == kPgUp || k == kPgDn || k == kEnter;
}

bool Clicked(unsigned row, unsigned firstColumn, unsigned lastColumn) {
  return Settings.MouseRow == row && Settings.MouseColumn >= firstColumn && Settings.MouseColumn <= lastColumn;
}

int MarkerColumn(int percent) { return kScaleFirstColumn + percent / 2; }

// A cell of the scale in `colour`, on the background the picture gave it.
void WriteScaleCell(int column, std::uint8_t glyph, int colour) {
  // Each cell is a character byte followed by its attribute, whose bits 4 to 6 are the background:
  // 0x1F gives 1.
  const std::uint8_t attribute = Screen().cells[2 * Screen().Index(column, kScaleRow) + 1];
  SetForeground(colour);
  SetBackground((attribute >> 4) & 7);
  GotoCell(column, kScaleRow);
  WriteChar(glyph);
}

// Two percents share a column and the half block tells them apart: 56 is the left half of column
// 43, 57 its right half, and 58 moves on to column 44.
void WriteMarker(int percent) {
  WriteScaleCell(MarkerColumn(percent), percent % 2 == 0 ? kLeftHalf : kRightHalf, kMarkerColour);
}

// A step of one: the dot goes back only when the marker leaves its column.
void StepTo(int percent) {
  // The pause sets the pace at which a held button repeats the step.
  DelayMs(125);
  if (MarkerColumn(percent) != MarkerColumn(gPercent)) WriteScaleCell(MarkerColumn(gPercent), kDot, kDotColour);
  gPercent = percent;
  WriteMarker(gPercent);
}

// Home, End and the steps of ten always put the dot back first.
void JumpTo(int percent) {
  DelayMs(125);
  WriteScaleCell(MarkerColumn(gPercent), kDot, kDotColour);
  gPercent = percent;
  WriteMarker(gPercent);
}

}  // namespace

void ChangeModVolume(unsigned& volume) {
  const PointerAsFound pointer;
  ClearScreen();
  DrawScreen(3);
  gFinished = false;
  gLastKey = 0;
  const unsigned atEntry = volume;
  gPercent = VolumePercent(volume);
  WriteMarker(gPercent);
  if (Settings.MouseEnabled) {
    MouseSetPosition(1, 1);
    MouseShow();
  }
  while (!gFinished) {
    Settings.MouseColumn = 0;
    Settings.MouseRow = 0;
    WaitForDialogInput(gLastKey, [](std::uint8_t key) { return DialogButtonDown() || KnownKey(key); });
    if (KnownKey(gLastKey)) {
      Settings.MouseColumn = 0;
      Settings.MouseRow = 0;
    }
    if (Clicked(15, 55, 59) || gLastKey == kEsc) {
      volume = atEntry;
      gFinished = true;
    }
    if ((Clicked(16, 17, 18) || gLastKey == kLeft) && gPercent > 0) StepTo(gPercent - 1);
    if ((Clicked(15, 17, 18) || gLastKey == kRight) && gPercent < 100) StepTo(gPercent + 1);
    if (Clicked(15, 29, 32) || gLastKey == kHome) JumpTo(0);
    if (Clicked(16, 30, 32) || gLastKey == kEnd) JumpTo(100);
    // A step of ten that would pass the end is not taken: at 95 PgUp does nothing, and neither
    // does PgDn at 5.
    if ((Clicked(15, 40, 43) || gLastKey == kPgUp) && gPercent <= 90) JumpTo(gPercent + 10);
    if ((Clicked(16, 40, 43) || gLastKey == kPgDn) && gPercent >= 10) JumpTo(gPercent - 10);
    if (Clicked(16, 55, 59) || gLastKey == kEnter) {
      volume = static_cast<unsigned>(PercentVolume(gPercent));
      gFinished = true;
    }
    if (Clicked(kScaleRow, kScaleFirstColumn, kScaleLastColumn)) {
      // The column gives even percents only: 15 is 0, 40 is 50 and 65 is 100. The click also
      // accepts the value and ends the dialog.
      gPercent = 2 * (static_cast<int>(Settings.MouseColumn) - kScaleFirstColumn);
      volume = static_cast<unsigned>(PercentVolume(gPercent));
      gFinished = true;
    }
    // A key is good for one pass. If Right stayed here, the next click would be taken for that key
    // again and its cell wiped.
    if (gLastKey != kEnter) gLastKey = 0;
  }
  const auto channel = static_cast<std::uint16_t>(volume);
  SetChannelVolumes(channel, channel, channel, channel);
  if (Settings.MouseEnabled) MouseHide();
}
