// "ansiscope --info FILE...": what each file's description record says, as
// lines of text for standard output, one block a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sauce/sauce.h"

// What the end of one file showed.
struct RecordFound {
  std::optional<SauceRecord> sauce;
  bool damaged = false;     // it ends as a record begins, but is none that can be used
  std::uint64_t fileSize = 0;
};

// The block for `name`: its first line the name, then a line a field of
// the record (or one line that it has none), ending in a line end. Names
// and the record's CP437 text are written as UTF-8 with every control
// escaped (PrintableName), so nothing of a file reaches the terminal as a
// control.
std::string RecordInfoBlock(std::string_view name, const RecordFound& found);

// Reads the record of each path (only the end of each file; an archive,
// or a folder inside one, stands for each of its members) and gives the
// blocks, a blank line between them, in `out`, and a line for each file
// that could not be read in `errors`. 0 when every file could be read,
// 1 otherwise.
int RecordInfo(const std::vector<std::string>& paths, std::string& out, std::string& errors);
