// Runs bytes through the interpreter one AnsiStep at a time until the
// stream reports its end, or as the display loop does, one AnsiRun at a
// time.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "ansi/ansi_reader.h"
#include "ansi/ansi_state.h"
#include "ansi/ansi_step.h"
#include "platform/machine/console.h"

// Every step but the last takes at least one byte, so a stream of n bytes
// ends within n + 1 steps; more means the interpreter stopped moving on.
inline std::size_t StepLimit(std::size_t bytes) { return bytes + 1; }

// Steps until the end; the step count, or StepLimit + 1 when the end was
// never reported.
inline std::size_t RunToEnd(AnsiReader& file, AnsiState& state, std::size_t limit) {
  std::size_t steps = 0;
  while (steps <= limit) {
    ++steps;
    if (AnsiStep(file, state)) return steps;
  }
  return steps;
}

inline std::size_t RunAnsi(std::string_view bytes, AnsiState& state) {
  AnsiReader file;
  file.OpenMemory(bytes);
  return RunToEnd(file, state, StepLimit(bytes.size()));
}

inline std::size_t RunAnsi(std::string_view bytes) {
  AnsiState state;
  return RunAnsi(bytes, state);
}

// The display's reading of the same bytes: AnsiRun until the stream
// reports its end; how many runs that took, or StepLimit + 1 when it never
// did.
inline std::size_t RunAnsiFast(std::string_view bytes, AnsiState& state) {
  AnsiReader file;
  file.OpenMemory(bytes);
  const std::size_t limit = StepLimit(bytes.size());
  std::size_t runs = 0;
  while (runs <= limit) {
    ++runs;
    if (AnsiRun(file, state)) return runs;
  }
  return runs;
}

// Where the only cell holding `marker` is, as (column, row); (0, 0) when
// there is none, (-1, -1) when there is more than one.
inline std::pair<int, int> FindMarker(std::uint8_t marker) {
  std::pair<int, int> found{0, 0};
  for (int row = 1; row <= ScreenRows(); ++row) {
    for (int column = 1; column <= ScreenColumns(); ++column) {
      if (Screen().CharAt(column, row) != marker) continue;
      if (found.first != 0) return {-1, -1};
      found = {column, row};
    }
  }
  return found;
}

// A file in the test temp directory, removed afterwards.
class TempFile {
 public:
  explicit TempFile(std::string_view content) {
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "ansiscope-ansi-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
      ::close(fd);
      path_ = pattern;
      std::ofstream(path_, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    }
  }
  ~TempFile() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove(path_, ignored);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
