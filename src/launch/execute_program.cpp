#include "launch/execute_program.h"

#include <cstdint>
#include <string>

#include "files/pick_file.h"
#include "files/scan_directory.h"
#include "mouse/dialog_input.h"
#include "mouse/mouse.h"
#include "platform/machine/console.h"
#include "platform/machine/folder.h"
#include "platform/machine/run_program.h"
#include "screens/draw_screen.h"
#include "state/file_table.h"
#include "state/program_settings.h"

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kNoKey = 0;
constexpr int kNoFilesRow = 10;

// The table lives for one program list; it is freed also when the list
// ends by Ctrl-Break.
struct FileTableLease {
  FileTableLease() { Settings.FileTable = NewFileTable(); }
  ~FileTableLease() { FreeFileTable(Settings.FileTable); }
  FileTableLease(const FileTableLease&) = delete;
  FileTableLease& operator=(const FileTableLease&) = delete;
};

bool KnownKey(std::uint8_t key) { return key == '1' || key == '2' || key == kEsc; }

// Tests the position alone, so it must be zeroed when a key ended the wait.
bool ClickedButton(unsigned firstColumn, unsigned lastColumn) {
  return Settings.MouseRow >= 9 && Settings.MouseRow <= 11 && Settings.MouseColumn >= firstColumn &&
         Settings.MouseColumn <= lastColumn;
}

// The picked program runs from the list's directory by its path; a code
// other than 0 is written where the picker's output ended and waits for
// Enter. A program inside an archive is never run (it would have to be
// written out first): a line says so instead, and waits for Enter too.
void RunStep(const std::string& path) {
  if (IsInsideArchive(path)) {
    WriteText("The program is inside an archive and is not run.\r\n");
    ReadLine();
    return;
  }
  const int code = RunProgramFile(path);
  if (code == 0) return;
  WriteText(std::to_string(code));
  WriteText("\r\n");
  ReadLine();
}

void ProgramList(const char* mask) {
  Settings.WorkMask = mask;
  // Must precede the scan, which fills the table allocated here.
  FileTableLease lease;
  ScanDirectory(Settings.WorkMask, *Settings.FileTable, Settings.FileCount);
  if (Settings.FileCount == 0) {
    GotoCell(28, kNoFilesRow);
    SetForeground(12);
    SetBackground(0);
    WriteText("     NO FILES FOUND!!       ");
    DelayMs(500);
    return;
  }
  Settings.FileIndex = 1;
  Settings.PickerDone = 0;
  do {
    HideCursor();
    PickFile(Settings.FileIndex, *Settings.FileTable, Settings.FileCount, Settings.PickerDone);
    SetForeground(7);
    SetBackground(0);
    // Leaving the picker gives count + 1: with 12 files, index 13 runs nothing and PickerDone ends
    // the loop.
    if (Settings.FileIndex <= Settings.FileCount) RunStep(FileTablePath(*Settings.FileTable, Settings.FileIndex));
  } while (!Settings.PickerDone);
}

}  // namespace

void ExecuteProgram() {
  const PointerAsFound pointer;
  bool done = false;
  ClearScreen();
  DrawScreen(14);
  DelayMs(100);
  if (Settings.MouseEnabled) {
    MouseSetPosition(1, 1);
    MouseShow();
  }
  while (!done) {
    Settings.MouseColumn = 0;
    Settings.MouseRow = 0;
    Settings.LastKey = kNoKey;
    WaitForDialogInput(Settings.LastKey, [](std::uint8_t key) { return KnownKey(key) || DialogButtonDown(); });
    if (KnownKey(Settings.LastKey)) {
      Settings.MouseColumn = 0;
      Settings.MouseRow = 0;
    }
    if (Settings.LastKey == '1' || ClickedButton(21, 31)) {
      ProgramList("*.exe");
      done = true;
    } else if (Settings.LastKey == '2' || ClickedButton(37, 47)) {
      ProgramList("*.com");
      done = true;
    } else if (Settings.LastKey == kEsc || ClickedButton(53, 63)) {
      done = true;
    }
  }
}
