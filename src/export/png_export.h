// `ansiscope --png FILE... [--out DIR] [--mode 80x25|80x50|40x25]
// [--columns N] [--tall] [--jobs N] [--force]`: each file's final screen, as
// a display at delay 0 leaves it, drawn into a PNG, as wide as the art's
// description record says or as --columns says. Nothing touches the terminal; standard error
// gets one line for each file that fails, and a progress bar while a long
// batch runs on a terminal.
#pragma once

#include <string>
#include <vector>

// The words of the command line after the program's name ("--png" among
// them). Gives the exit code: 0 when every file was drawn, 1 when some were
// not (or the fonts are missing), 2 for a usage error or a --out DIR that
// is no directory the pictures can be written into.
int RunPngExport(const std::vector<std::string>& args);
