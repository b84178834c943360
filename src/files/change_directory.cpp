#include "files/change_directory.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

#include "files/display_name.h"
#include "files/host_text.h"
#include "files/write_cells.h"
#include "platform/console.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"

namespace {

constexpr int kPicture = 11;
constexpr int kTextColumn = 27;
constexpr int kStartRow = 9, kCurrentRow = 11, kInputRow = 13;
constexpr unsigned kMessagePauseMs = 750;

std::string WorkingDirectory() {
  char path[PATH_MAX];
  if (!getcwd(path, sizeof path)) {
    errno = 0;
    return {};
  }
  return path;
}

// Directories are host names: shown glyph by glyph, never as raw bytes, and
// when one is too long for the row its end is kept, which says the most.
void WriteDirectory(const std::string& directory, int row) {
  GotoCell(kTextColumn, row);
  WriteCells(KeepEndOfCells(HostTextCells(directory), ScreenColumns() - kTextColumn + 1));
}

// There are no drives here. A line that names one ("Q:", "C:\ART") is a
// DOS directory that does not exist on this machine, so it is refused like
// any other such directory. Backslashes separate directories as on DOS,
// and typed CP437 characters become UTF-8 for the host.
bool ChangeTo(const std::string& line) {
  if (line.empty()) return true;
  if (line.size() >= 2 && line[1] == ':') return false;
  std::string path = Cp437ToUtf8(line);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (chdir(path.c_str()) != 0) {
    errno = 0;
    return false;
  }
  return true;
}

}  // namespace

void ChangeDirectory(std::string startDirectory, std::string& currentDirectory) {
  SetForeground(15);
  currentDirectory = WorkingDirectory();
  for (;;) {
    ClearScreen();
    DrawScreen(kPicture);
    WriteDirectory(startDirectory, kStartRow);
    WriteDirectory(currentDirectory, kCurrentRow);
    GotoCell(kTextColumn, kInputRow);
    std::string line = ReadLine();
    if (line.size() > kPathLength) line.resize(kPathLength);
    if (ChangeTo(line)) return;
    SetForeground(12);
    GotoCell(kTextColumn, kInputRow);
    WriteText("No Such Directory\r\n");
    DelayMs(kMessagePauseMs);
    SetForeground(15);
  }
}
