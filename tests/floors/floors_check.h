// The floors of src/ as a table (src/floors.txt: a floor, a folder, the
// folders it links) and the check of every #include against it: a folder
// includes its own headers and those of the folders on floors below its own
// that it links, directly or through them; every include names its folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct FloorRow {
  int floor = 0;
  std::string name;  // a folder of src/ (platform/audio), or a file (main.cpp)
  std::vector<std::string> links;
  int line = 0;
};

struct FloorTable {
  std::vector<FloorRow> rows;
  // The faults of the table itself, each "FILE:LINE: what is wrong".
  std::vector<std::string> faults;
};

// Reads the table; `shown` is the name its faults give the file.
FloorTable ReadFloorTable(const std::filesystem::path& file, const std::string& shown);

struct IncludeReport {
  // One a fault, "src/FILE:LINE: what is wrong".
  std::vector<std::string> faults;
  int files = 0;     // the .h and .cpp files read
  int includes = 0;  // the includes of the project's headers among them
  // The rows of the table that no file read belongs to.
  std::vector<std::string> emptyRows;
};

// Reads every .h and .cpp file under `src` (shown as "src/...").
IncludeReport CheckIncludes(const FloorTable& table, const std::filesystem::path& src);
