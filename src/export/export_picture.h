// One art file into one PNG file, safely: the picture is written under a
// temporary name in the directory it goes to and renamed when it is whole,
// so no half-written picture is ever left under the real name, and an
// existing picture is replaced only when asked.
#pragma once

#include <sys/types.h>

#include <string>

#include "export/png_writer.h"
#include "export/render_picture.h"

struct ExportOptions {
  std::string outDir;  // empty: beside each file
  int mode = 3;
  bool tall = false;
  int columns = 0;  // the canvas's width; 0: as each file's record says
  bool force = false;
  mode_t umask = 022;  // the process's, for the mode of the new files
};

// The name of the picture of `input`: its whole file name and ".png",
// beside it or in `outDir`.
std::string PictureNameFor(const std::string& input, const std::string& outDir);

struct ExportResult {
  bool written = false;
  std::string output;
  std::string failure;  // why not, when not written
  std::string note;     // something to say even though it was written
};

// Makes SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the temporary picture
// being written before they end the process as they would have, so a run
// ended from outside leaves nothing behind either. Forked workers inherit it.
void RemoveTemporaryPictureOnSignals();
// The same for one signal, even one the process ignored: for the signal by
// which a worker learns that its parent has ended.
void RemoveTemporaryPictureOn(int signal);

ExportResult ExportPicture(const std::string& input, const ExportOptions& options, const PictureFonts& fonts,
                           PngWriter& png);
