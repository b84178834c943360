#include "shell/display_flows.h"

#include "ansi/capture.h"
#include "ansi/show_ansi_file.h"
#include "files/pick_file.h"
#include "files/scan_directory.h"
#include "platform/console.h"
#include "state/file_table.h"
#include "state/program_settings.h"

namespace {

constexpr int kAnsiMessageRow = 9;
constexpr int kCaptureMessageRow = 11;

// The table lives for one pass of a flow; it is freed also when the pass
// ends by Ctrl-Break.
struct FileTableLease {
  FileTableLease() { Settings.FileTable = NewFileTable(); }
  ~FileTableLease() { FreeFileTable(Settings.FileTable); }
  FileTableLease(const FileTableLease&) = delete;
  FileTableLease& operator=(const FileTableLease&) = delete;
};

void NoFilesFound(int row) {
  GotoCell(28, row);
  SetForeground(12);
  SetBackground(0);
  WriteText("     NO FILES FOUND!!       ");
  DelayMs(500);
}

}  // namespace

void DisplayAnsiFlow() {
  Settings.PickerDone = 0;
  FileTableLease lease;
  ScanDirectory(Settings.AnsiMask, *Settings.FileTable, Settings.FileCount);
  if (Settings.FileCount == 0) {
    NoFilesFound(kAnsiMessageRow);
    return;
  }
  Settings.FileIndex = 1;
  do {
    HideCursor();
    PickFile(Settings.FileIndex, *Settings.FileTable, Settings.FileCount, Settings.PickerDone);
    SetForeground(7);
    SetBackground(0);
    if (Settings.FileIndex <= Settings.FileCount) {
      Settings.AnsiFile = FileTablePath(*Settings.FileTable, Settings.FileIndex);
      ClearScreen();
      GotoCell(1, 1);
      Settings.DisplayActive = 1;
      ShowAnsiFile(Settings.CharDelay & 0xFF, Settings.VideoMode);
      Settings.DisplayActive = 0;
      SetForeground(15);
      SetBackground(0);
    }
  } while (Settings.PickerDone != 1);
}

void DisplayCaptureFlow() {
  Settings.PickerDone = 0;
  FileTableLease lease;
  Settings.WorkMask = "*.cap";
  ScanDirectory(Settings.WorkMask, *Settings.FileTable, Settings.FileCount);
  if (Settings.FileCount == 0) {
    NoFilesFound(kCaptureMessageRow);
    return;
  }
  Settings.FileIndex = 1;
  do {
    HideCursor();
    PickFile(Settings.FileIndex, *Settings.FileTable, Settings.FileCount, Settings.PickerDone);
    SetForeground(7);
    SetBackground(0);
    if (Settings.FileIndex <= Settings.FileCount) {
      Settings.ViewedCaptureFile = FileTablePath(*Settings.FileTable, Settings.FileIndex);
      ClearScreen();
      ShowCapture(Settings.VideoMode);
    }
  } while (Settings.PickerDone != 1);
}
