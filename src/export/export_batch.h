// Many files made into pictures at once. The console is one machine per
// process (its screen, key buffer and pump are the process's own, as the
// PC's were), so each worker is a process of its own, forked with the
// fonts already loaded: it takes the next file from a counter shared by
// all, draws it on its own screen, and reports to the parent, which alone
// writes to standard error. A worker ends with its parent, however the
// parent ends, and leaves no temporary picture behind.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "export/export_picture.h"

// What the batch says about one file, in the order the workers finish them.
struct FileReport {
  int index = 0;              // into the list of files
  bool written = false;
  std::string text;           // the failure or the note, empty for neither
  bool isNote = false;
};

struct BatchOptions {
  int jobs = 1;
  // Called with (files done, files in all) after each file, in the parent.
  std::function<void(int, int)> progress;
  // Called for each file's report, in the parent.
  std::function<void(const FileReport&)> report;
};

// Draws every file; gives how many failed. With one job, or one file, the
// pictures are made in this process.
int RunBatch(const std::vector<std::string>& files, const ExportOptions& options, const PictureFonts& fonts,
             const BatchOptions& batch);

// The processors this process may run on.
int AvailableCores();
