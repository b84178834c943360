/*
 * Runs a small dialog loop in which a key or a mouse click picks an action, and then, for Play,
 * the chain of prompts that ends in a running module. Input reaches the checks through shared
 * state: gLastKey holds the last key, and Settings holds the mouse cell. The loop just records the
 * choice and stops the music if asked; the choice is tested again after the pointer is hidden, and
 * that starts Play. StartModule turns the player's result code into a text or a message box.
 */
#include "music/play_stop_mod.h"

#include "ansi/file_message.h"
#include "files/pick_file.h"
#include "files/scan_directory.h"
#include "mouse/dialog_input.h"
#include "mouse/mouse.h"
#include "music/program_end.h"
#include "music/rate_entry.h"
#include "platform/audio/mod_player.h"
#include "platform/audio/sound_devices.h"
#include "platform/machine/console.h"
#include "screens/draw_screen.h"
#include "state/file_table.h"
#include "state/program_settings.h"

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint16_t kNoSoundChoice = 255;

std::uint8_t gLastKey = 0;
bool gFinished = false;

std::uint8_t Upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

bool KnownKey() { return gLastKey == 'P' || gLastKey == 'S' || gLastKey == kEsc; }

bool ClickedBox(unsigned firstColumn, unsigned lastColumn) {
  // Both ends count as inside. A mouse cell of 0, 0 lies outside every box, so it serves as "no
  // click".
  return Settings.MouseRow >= 9 && Settings.MouseRow <= 11 && Settings.MouseColumn >= firstColumn &&
         Settings.MouseColumn <= lastColumn;
}
bool PlayChosen() { return ClickedBox(21, 31) || gLastKey == 'P'; }

void WaitForChoice() {
  for (;;) {
    WaitForButtonOrKey();
    if (KeyWaiting()) gLastKey = Upper(ReadKeyCode());
    // Any other key leaves gLastKey set but matches no choice, so the wait goes on.
    if (DialogButtonDown() || KnownKey()) return;
  }
}

// The module list's own table, freed however the dialog is left.
struct ModuleTable {
  ModuleTable() : table(NewFileTable()) {}
  ~ModuleTable() { FreeFileTable(table); }
  // A copy would free the same table twice.
  ModuleTable(const ModuleTable&) = delete;
  ModuleTable& operator=(const ModuleTable&) = delete;
  FileNameTable* table;
};

int AskSamplingRate() {
  for (;;) {
    ClearScreen();
    WriteText("Sampling Rate[<CR>=14000=Norm]-=>");
    // 0 means the entry was refused: "1000" asks again, while an empty line gives 14000.
    if (const int rate = AcceptedSamplingRate(ReadLine()); rate != 0) return rate;
  }
}

int AskLoopMode() {
  for (;;) {
    ClearScreen();
    WriteText("DO you want MOD to play forever[<CR>=Y/N]?-=>");
    std::uint8_t key = Upper(ReadKeyCode());
    if (key == kEnter) key = 'Y';
    if (key == 'Y') return kLoopForever;
    if (key == 'N') return kPlayOnce;
  }
}

void Play(std::uint16_t modVolume, const std::string& modMask) {
  // Music stops before the list is built, so it stays stopped even if no file is found or picked.
  StopModule();
  ModuleTable list;
  int count = 0;
  ScanDirectory(modMask, *list.table, count);
  if (count == 0) {
    GotoCell(28, 10);
    SetForeground(12);
    SetBackground(0);
    WriteText("     NO FILES FOUND!!       ");
    DelayMs(500);
    return;
  }
  int index = 1;
  std::uint8_t exitFlag = 0;
  PickFile(index, *list.table, count, exitFlag);
  SetForeground(7);
  SetBackground(0);
  // Indexes start at 1, so with 5 files an index of 6 means that none was picked.
  if (index > count) return;
  const std::string path = FileTablePath(*list.table, index);
  SetBackground(0);
  SetForeground(15);
  ClearScreen();
  DetectSoundDevices();
  std::uint16_t device = 0;
  SelectSoundDevice(device);
  if (device == kNoSoundChoice) EndProgram(1);
  SetWindow(10, 15, 70, 15);
  const int rate = AskSamplingRate();
  const int loop = AskLoopMode();
  SetChannelVolumes(modVolume, modVolume, modVolume, modVolume);
  std::string message;
  StartModule(path, device, rate, 0, loop, message);
  SetWindow(1, 1, 80, 25);
  GotoCell(10, 16);
  SetForeground(140);
  WriteText(message);
  // The message is still empty if the module started or a message box was shown; the pause runs
  // either way.
  DelayMs(1000);
}

}  // namespace

void StartModule(const std::string& path, int device, int rate, int option, int loop, std::string& message) {
  DetectSoundDevices();
  std::uint16_t result = kModulePlaying;
  LoadAndPlayModule(path, device, rate, option, loop, result);
  // kNotAModule covers three cases, told apart in order: the file did not open, the library gave a
  // reason, or neither, which leaves "Not a mod".
  if (result == kNotAModule && LastModuleOpenError() != 0) {
    ShowFileError("Cannot open", path, LastModuleOpenError());
    return;
  }
  if (const std::string refusal = ModuleLibraryRefusal(); result == kNotAModule && !refusal.empty()) {
    ShowFileError("Cannot play", path, refusal);
    return;
  }
  switch (result) {
    case kNotAModule:
      message = "Not a mod";
      break;
    case kModuleAlreadyLoaded:
      message = "Already playing";
      break;
    case kModuleOutOfMemory:
      message = "Out of memory";
      break;
    default:
      break;
  }
}

void PlayStopMod(std::uint16_t modVolume, std::string modMask) {
  const PointerAsFound pointer;
  ClearScreen();
  DrawScreen(10);
  // These outlast the call; a key left from an earlier dialog would otherwise count as this one's
  // choice.
  gLastKey = 0;
  gFinished = false;
  DelayMs(100);
  if (Settings.MouseEnabled) {
    MouseSetPosition(1, 1);
    MouseShow();
  }
  while (!gFinished) {
    Settings.MouseColumn = 0;
    Settings.MouseRow = 0;
    WaitForChoice();
    // A known key overrides the mouse cell, so one pass cannot select two boxes.
    if (KnownKey()) {
      Settings.MouseColumn = 0;
      Settings.MouseRow = 0;
    }
    if (PlayChosen()) gFinished = true;
    if (ClickedBox(37, 47) || gLastKey == 'S') {
      gFinished = true;
      StopModule();
    }
    if (ClickedBox(53, 63) || gLastKey == kEsc) gFinished = true;
  }
  // The dialog's pointer goes before the list opens, which shows its own
  // and hides it again: the prompts and the message after it have none.
  if (Settings.MouseEnabled) MouseHide();
  if (PlayChosen()) Play(modVolume, modMask);
}
