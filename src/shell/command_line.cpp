/*
 * Turns the words after the program name into a CommandLine, then checks a path and makes its
 * directory current. Reading the words touches no file: ReadCommandLine settles on an action or
 * returns a usage error, and hands the whole list to InfoLine when it meets --info. FindStartPlace
 * does look at the disk and fills either a StartPlace or a one-line error. EnterStartPlace takes
 * that filled place, so it comes second. User text that goes into an error passes through
 * PrintableName first.
 */
#include "shell/command_line.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/machine/folder.h"
#include "platform/machine/open_for_reading.h"
#include "platform/text/utf8.h"

namespace {

// The name views a string literal, which lives as long as the program, so a row never dangles.
struct OptionRow {
  std::string_view name;
  StartAction action;
};

// Two spellings of one option are two rows with the same action. Names match whole and case
// counts: "-V" is found, "-v" and "--vers" are unknown options.
constexpr OptionRow kOptions[] = {
    {"--help", StartAction::Help},
    {"-h", StartAction::Help},
    {"--version", StartAction::Version},
    {"-V", StartAction::Version},
    {"--info", StartAction::Info},
};

// The pointer leads into the constant table, so the caller may keep it and must not free it; null
// means that no row has this exact name.
const OptionRow* FindOption(std::string_view word) {
  for (const OptionRow& row : kOptions) {
    if (row.name == word) return &row;
  }
  return nullptr;
}

// Both readers return this value directly, so anything gathered before the error, such as paths or
// files, is dropped with it.
CommandLine UsageError(std::string message) {
  CommandLine line;
  line.action = StartAction::Usage;
  line.error = std::move(message) + "; try 'ansiscope --help'";
  return line;
}

// True for a name that ends in ".cap" in any mix of case, "ART.CAP" included. Only A to Z are
// folded, by hand, so the locale has no say in it.
bool IsCaptureName(std::string_view name) {
  // Without this test a shorter name would make size() - 4 wrap round to a huge position, and
  // substr would throw.
  if (name.size() < 4) return false;
  std::string end(name.substr(name.size() - 4));
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".cap";
}

std::string Quoted(const std::string& path) { return "'" + PrintableName(path) + "'"; }

// `error` is an error number as errno holds it, or one that the archive and open calls give back.
std::string Reason(const std::string& path, int error) {
  return "cannot open " + Quoted(path) + ": " + OpenErrorText(error);
}

// "--info FILE...": the option comes first and every word after it is a
// file, but for options, which it has none of ("--" lets a name begin
// with "-").
CommandLine InfoLine(const std::vector<std::string>& words, std::size_t at) {
  // `at` is the option's place among the words. For "a.ans --info b.ans" it is 1, so the line is
  // refused rather than a.ans being silently left out.
  if (at != 0) return UsageError("'--info' comes before the files it reads");
  CommandLine line;
  line.action = StartAction::Info;
  bool optionsEnded = false;
  for (std::size_t i = at + 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Only the first "--" is swallowed. In "--info -- -x.ans --" the files are "-x.ans" and a file
    // named "--".
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    // The size test comes before word[0] is looked at, and it lets a lone "-" through as an
    // ordinary file name.
    if (!optionsEnded && word.size() > 1 && word[0] == '-') {
      return UsageError("'--info' takes no option '" + PrintableName(word) + "'");
    }
    if (word.empty()) return UsageError("an empty name is no file");
    line.rest.push_back(word);
  }
  // Reached for a bare "--info" and for "--info --" alike.
  if (line.rest.empty()) return UsageError("'--info' needs at least one FILE");
  return line;
}

}  // namespace

// With no words at all the loop and both size checks fall through, and the result is the default
// line: the Menu action with an empty path.
CommandLine ReadCommandLine(const std::vector<std::string>& words) {
  CommandLine line;
  bool optionsEnded = false;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    // A word that begins with "-" is an option only before "--" and only when more follows the
    // dash; a lone "-" goes on to the paths.
    if (!optionsEnded && word.size() > 1 && word[0] == '-') {
      const OptionRow* option = FindOption(word);
      if (option == nullptr) return UsageError("unknown option '" + PrintableName(word) + "'");
      // InfoLine starts again from the whole list and makes its own result, so paths collected up
      // to here don't carry over; it refuses the line if there were any words before the option.
      if (option->action == StartAction::Info) return InfoLine(words, i);
      // An option that prints and ends stands alone.
      if (words.size() != 1) return UsageError("'" + word + "' takes no other arguments");
      line.action = option->action;
      return line;
    }
    paths.push_back(word);
  }
  // Counted after the loop, so a wrong option anywhere before "--" is reported in preference to
  // too many paths.
  if (paths.size() > 1) return UsageError("give one directory or file, not " + std::to_string(paths.size()));
  if (paths.size() == 1) {
    // An empty path in CommandLine means that none was given, so passing "" on would quietly open
    // the menu in the current directory.
    if (paths[0].empty()) return UsageError("an empty name is no directory or file");
    line.path = paths[0];
  }
  return line;
}

std::string HelpText() {
  return "Usage: ansiscope [DIR | ARCHIVE | FILE]\n"
         "       ansiscope --window [DIR | ARCHIVE | FILE]\n"
         "       ansiscope --png FILE... [--out DIR] [--mode 80x25|80x50|40x25]\n"
         "                 [--columns N] [--tall] [--jobs N] [--force]\n"
         "       ansiscope --info FILE...\n"
         "       ansiscope --help | --version\n"
         "\n"
         "A menu-driven viewer for ANSI art that runs in a terminal the way a DOS\n"
         "utility ran on a colour text screen (80x25, 80x50 or 40x25, CP437, 16\n"
         "colours and blink, ANSI music, captures).\n"
         "\n"
         "  (nothing)     start at the main menu in the current directory\n"
         "  DIR           start at the main menu in DIR\n"
         "  ARCHIVE       a zip, lha, rar, 7z, cab or tar file, or a folder inside\n"
         "                one (pack.zip/sub): start in it as in a directory; its\n"
         "                members read as files and it is never written\n"
         "  FILE          start in the directory of FILE: show FILE as Display Ansi\n"
         "                does, then the file list of that directory on FILE; a .cap\n"
         "                file opens in the capture viewer, then the capture list\n"
         "  --window      the same in a window of its own, drawn with the VGA fonts\n"
         "                (Alt+Enter full screen, Alt+F12 square pixels); closing\n"
         "                the window ends the program as SIGTERM does\n"
         "  --png         draw each FILE's final screen into FILE.png with the VGA\n"
         "                fonts, beside it or in --out DIR, never replacing a picture\n"
         "                unless --force; --tall keeps the rows that scrolled off the\n"
         "                top; art whose SAUCE record gives another width is drawn\n"
         "                that wide (at most 512 columns), --columns N sets the width\n"
         "                (1 to 512, not with 40x25); --jobs N workers (one a core by\n"
         "                default); needs no terminal; exit 0 when all were drawn, 1\n"
         "                when some were not; a FILE that is an archive draws its art\n"
         "                (.ans .asc .ice .diz .nfo .txt .cap) into DIR/NAME/, or\n"
         "                without --out into NAME-png/ beside it, its folders kept\n"
         "  --info        print what each FILE's SAUCE record says (title, author,\n"
         "                group, date, sizes, type, iCE colours, font, comments) or\n"
         "                that it has none, an archive's members each; exit 0 when\n"
         "                all could be read, 1 when some could not\n"
         "  -h, --help    show this text and exit\n"
         "  -V, --version show the version and exit\n"
         "\n"
         "Art with a SAUCE record that asks for iCE colours shows bright backgrounds\n"
         "instead of blink; the record itself is never drawn.\n"
         "\n"
         "At the end of a picture taller than the screen, Up and Down move the view\n"
         "a row, PgUp and PgDn a screen, Home to the top and End back to the final\n"
         "screen (the wheel three rows a notch, with mouse support on); the last\n"
         "10 000 rows that scrolled off are kept. Any other key or a click ends it.\n"
         "\n"
         "Exit status: 0 after Exit in the menu, 1 when the terminal (or the display),\n"
         "DIR or FILE cannot be used (or after \"No sound\"), 2 for a wrong command\n"
         "line, 143 after SIGTERM or the window's closing, 255 after Ctrl-C.\n";
}

std::string VersionText() { return "ansiscope " + std::string(kProgramVersion) + "\n"; }

// Tries the path as a directory, then as an archive or a folder inside one, then as a plain file,
// and stops at the first that fits. On false `error` is set; on true it is left alone, and every
// field of `place` has been written.
bool FindStartPlace(const std::string& path, StartPlace& place, std::string& error) {
  struct stat status {};
  // errno is read in the lines right after this call; any system call put in between could
  // overwrite the reason for the failure.
  const bool found = ::stat(path.c_str(), &status) == 0;
  // A path that meets a file on its way may lead into an archive.
  const bool throughFile = !found && errno == ENOTDIR;
  if (!found && !throughFile) {
    error = Reason(path, errno);
    return false;
  }
  if (found && S_ISDIR(status.st_mode)) {
    // A directory that cannot be listed would only show an empty menu's
    // "no files"; say so now instead.
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
      error = Reason(path, errno);
      return false;
    }
    ::closedir(dir);
    place.directory = path;
    place.file.clear();
    place.capture = false;
    return true;
  }
  // An archive, or a folder inside one, is a directory too.
  if (throughFile || S_ISREG(status.st_mode)) {
    // The names are thrown away; only the result counts, 0 meaning that the path can be listed.
    // For "pack.zip/sub" stat fails with ENOTDIR, and if the listing works the whole path becomes
    // the directory.
    const int listed = ListArchiveFolder(path, [](std::string_view) {});
    if (listed == 0) {
      place.directory = path;
      place.file.clear();
      place.capture = false;
      return true;
    }
    // ENOTDIR is the one failure that goes on to the plain file attempt below. Any other error
    // ends the search here, so the user reads the archive's own reason.
    if (listed != ENOTDIR) {
      error = Reason(path, listed);
      return false;
    }
  }
  int openError = 0;
  // The file is opened only to learn whether it can be read and is closed at once; the viewer gets
  // a name, not this descriptor.
  const int fd = OpenForReading(path, FileKind::Regular, openError);
  if (fd < 0) {
    error = openError == kNotRegularFile ? Quoted(path) + " is neither a file nor a directory" : Reason(path, openError);
    return false;
  }
  ::close(fd);
  const std::filesystem::path file(path);
  // "art/x.ans" splits into "art" and "x.ans". A bare "x.ans" has no parent, and "." stands in for
  // it so that EnterFolder is not given an empty name.
  place.directory = file.has_parent_path() ? file.parent_path().string() : ".";
  place.file = file.filename().string();
  place.capture = IsCaptureName(place.file);
  return true;
}

// EnterFolder gives 0 or an error number, which is turned into text here. The file name in `place`
// is relative to this directory, so it is of use only after this has succeeded.
bool EnterStartPlace(const StartPlace& place, std::string& error) {
  const int failed = EnterFolder(place.directory);
  if (failed == 0) return true;
  error = "cannot enter " + Quoted(place.directory) + ": " + OpenErrorText(failed);
  return false;
}
