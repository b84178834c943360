#include "files/change_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "files/display_name.h"
#include "files/host_text.h"
#include "files/write_cells.h"
#include "platform/machine/console.h"
#include "platform/machine/folder.h"
#include "screens/draw_screen.h"
#include "state/program_settings.h"

namespace {

constexpr int kPicture = 11;
constexpr int kTextColumn = 27;
constexpr int kStartRow = 9, kCurrentRow = 11, kInputRow = 13;
constexpr unsigned kMessagePauseMs = 750;

// Directories are host names: shown glyph by glyph, never as raw bytes, and
// when one is too long for the row its end is kept, which says the most.
void WriteDirectory(const std::string& directory, int row) {
  GotoCell(kTextColumn, row);
  WriteCells(KeepEndOfCells(HostTextCells(directory), ScreenColumns() - kTextColumn + 1));
}

// The user's home: $HOME, or the password file's entry when that is unset
// or empty; empty when neither gives one.
std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return {};
}

// "~" alone or at the start of "~/..." is the user's home, as a shell
// reads it; "~name" stays a name of its own.
bool ExpandHome(std::string& path) {
  if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return true;
  const std::string home = HomeDirectory();
  if (home.empty()) return false;
  path.replace(0, 1, home);
  return true;
}

// There are no drives here. A line that names one ("Q:", "C:\ART") is a
// DOS directory that does not exist on this machine, so it is refused like
// any other such directory. Backslashes separate directories as on DOS,
// and typed CP437 characters become UTF-8 for the host; a leading "~" is the
// user's home ("~\ART" as well as "~/art"). An archive, or a folder inside
// one, is entered as a directory is (platform/machine/folder.h).
bool ChangeTo(const std::string& line) {
  if (line.empty()) return true;
  if (line.size() >= 2 && line[1] == ':') return false;
  std::string path = Cp437ToUtf8(line);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return ExpandHome(path) && EnterFolder(path) == 0;
}

}  // namespace

void ChangeDirectory(std::string startDirectory, std::string& currentDirectory) {
  SetForeground(15);
  currentDirectory = CurrentFolder();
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
