#include "shell/display_flows.h"

#include <string>
#include <utility>

#include "ansi/capture.h"
#include "ansi/show_ansi_file.h"
#include "files/pick_file.h"
#include "files/scan_directory.h"
#include "platform/machine/console.h"
#include "state/file_table.h"
#include "state/program_settings.h"

namespace {

constexpr int kAnsiMessageRow = 9;
constexpr int kDisplayAnsiItem = 3;
constexpr int kDisplayCaptureItem = 5;
constexpr int kCaptureMessageRow = 11;

// The table lives for one pass of a flow; it is freed also when the pass
// ends by Ctrl-Break.
struct FileTableLease {
  FileTableLease() { Settings.FileTable = NewFileTable(); }
  ~FileTableLease() { FreeFileTable(Settings.FileTable); }
  FileTableLease(const FileTableLease&) = delete;
  FileTableLease& operator=(const FileTableLease&) = delete;
};

// The entry of the table that holds `name`; 1 (the first) when the list
// does not hold it or no name is asked for.
int EntryOf(const FileNameTable& table, int count, std::string_view name) {
  if (name.empty()) return 1;
  for (int index = 1; index <= count; ++index) {
    if (FileTableName(table, index) == name) return index;
  }
  return 1;
}

// One picked ANSI file, shown as the Display Ansi flow shows it.
void PlayAnsiFile(std::string path) {
  Settings.AnsiFile = std::move(path);
  ClearScreen();
  GotoCell(1, 1);
  Settings.DisplayActive = 1;
  ShowAnsiFile(Settings.CharDelay & 0xFF, Settings.VideoMode);
  Settings.DisplayActive = 0;
  SetForeground(15);
  SetBackground(0);
}

void ViewCaptureFile(std::string path) {
  Settings.ViewedCaptureFile = std::move(path);
  ClearScreen();
  ShowCapture(Settings.VideoMode);
}

void NoFilesFound(int row) {
  GotoCell(28, row);
  SetForeground(12);
  SetBackground(0);
  WriteText("     NO FILES FOUND!!       ");
  DelayMs(500);
}

}  // namespace

void DisplayAnsiFlow() { DisplayAnsiFlowOn({}); }

void DisplayAnsiFlowOn(std::string_view onEntry) {
  Settings.PickerDone = 0;
  FileTableLease lease;
  ScanDirectory(Settings.AnsiMask, *Settings.FileTable, Settings.FileCount);
  if (Settings.FileCount == 0) {
    NoFilesFound(kAnsiMessageRow);
    return;
  }
  Settings.FileIndex = EntryOf(*Settings.FileTable, Settings.FileCount, onEntry);
  do {
    HideCursor();
    PickFile(Settings.FileIndex, *Settings.FileTable, Settings.FileCount, Settings.PickerDone);
    SetForeground(7);
    SetBackground(0);
    if (Settings.FileIndex <= Settings.FileCount) PlayAnsiFile(FileTablePath(*Settings.FileTable, Settings.FileIndex));
  } while (Settings.PickerDone != 1);
}

void DisplayCaptureFlow() { DisplayCaptureFlowOn({}); }

void DisplayCaptureFlowOn(std::string_view onEntry) {
  Settings.PickerDone = 0;
  FileTableLease lease;
  Settings.WorkMask = "*.cap";
  ScanDirectory(Settings.WorkMask, *Settings.FileTable, Settings.FileCount);
  if (Settings.FileCount == 0) {
    NoFilesFound(kCaptureMessageRow);
    return;
  }
  Settings.FileIndex = EntryOf(*Settings.FileTable, Settings.FileCount, onEntry);
  do {
    HideCursor();
    PickFile(Settings.FileIndex, *Settings.FileTable, Settings.FileCount, Settings.PickerDone);
    SetForeground(7);
    SetBackground(0);
    if (Settings.FileIndex <= Settings.FileCount) ViewCaptureFile(FileTablePath(*Settings.FileTable, Settings.FileIndex));
  } while (Settings.PickerDone != 1);
}

void StartOnFile(const std::string& name, bool capture) {
  // The menu then opens on the item whose list the user was shown.
  Settings.MenuSelection = capture ? kDisplayCaptureItem : kDisplayAnsiItem;
  if (capture) {
    ViewCaptureFile(name);
    DisplayCaptureFlowOn(name);
  } else {
    PlayAnsiFile(name);
    DisplayAnsiFlowOn(name);
  }
}
