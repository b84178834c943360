// The command line, as users of terminal viewers expect it: no argument
// starts in the current directory, a directory starts there, a file is
// shown first; --help and --version print and end. Reading the words is
// pure; finding the place to start looks at the file system but changes
// nothing until it enters the directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kProgramVersion = "0.1.0";

enum class StartAction {
  Menu,     // the menu, in the current directory or in `path`
  Help,     // print the help to standard output and end with 0
  Version,  // print the version to standard output and end with 0
  Usage,    // a one-line error (in `error`) to standard error and end with 2
  Info,     // print what the records of the files in `rest` say, end with 0 or 1
};

struct CommandLine {
  StartAction action = StartAction::Menu;
  std::string path;  // the DIR or FILE given, empty for none
  std::string error;
  // The words after an option that reads arguments of its own.
  std::vector<std::string> rest;
};

// Reads the words after the program name. Options come first; "--" ends
// them, so that a name that begins with "-" can be given. Every option here
// needs no terminal and is carried out before the terminal is taken. An
// option that reads arguments of its own (an export of pictures, say) is
// one more row of the option table that hands it every word after it in
// `rest`, and one more action that main carries out in the same place.
CommandLine ReadCommandLine(const std::vector<std::string>& words);

// The text of --help and of --version, each ending in a line end.
std::string HelpText();
std::string VersionText();

// Where the program starts for a DIR or FILE of the command line.
struct StartPlace {
  std::string directory;  // to make current before start-up
  std::string file;       // the file's name in that directory; empty for a DIR
  bool capture = false;   // the file is a capture (".cap"), shown by the capture viewer
};

// Looks at the path: a directory must be one that can be listed and
// entered, a file a regular one that can be read. False with a one-line
// reason that names the path (made safe to print) when it cannot be used.
bool FindStartPlace(const std::string& path, StartPlace& place, std::string& error);
// Makes the place's directory current; false with a reason when it cannot.
bool EnterStartPlace(const StartPlace& place, std::string& error);
