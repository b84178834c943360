/*
 * Reads the table of floors and holds the includes of a source tree against it. ReadFloorTable
 * turns the text into rows and notes faults in the table itself. CheckIncludes then finds the row
 * each source file belongs to and compares the row of every project header it includes: the target
 * must be the same row, or lie on a lower floor and be reachable through links. Faults are
 * collected as text and do not stop the reading, so one run reports them together.
 */
#include "floors_check.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

FloorTable ReadFloorTable(const fs::path& file, const std::string& shown) {
  FloorTable table;
  std::ifstream in(file);
  if (!in) {
    table.faults.push_back(shown + ": cannot be read");
    return table;
  }
  std::map<std::string, int> floorOf;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    // Without a '#', find gives npos and substr keeps the whole line.
    text = text.substr(0, text.find('#'));
    std::istringstream fields(text);
    std::string floor;
    if (!(fields >> floor)) continue;
    const std::string where = shown + ":" + std::to_string(line) + ": ";
    FloorRow row;
    row.line = line;
    // The digits are tested before stoi runs, so a word or a signed number becomes a fault of the
    // table and not an exception.
    if (floor.find_first_not_of("0123456789") != std::string::npos || !(fields >> row.name)) {
      table.faults.push_back(where + "a row is a floor number, a folder and the folders it links");
      continue;
    }
    row.floor = std::stoi(floor);
    if (floorOf.count(row.name) != 0) table.faults.push_back(where + row.name + " has a row already");
    for (std::string link; fields >> link;) {
      // floorOf holds only the rows above, since a row is entered after its links are read. A row
      // that links itself is therefore reported as having no row above.
      const auto found = floorOf.find(link);
      if (found == floorOf.end()) {
        table.faults.push_back(where + row.name + " links " + link + ", which has no row above this one");
      } else if (found->second >= row.floor) {
        table.faults.push_back(where + row.name + " (floor " + floor + ") links " + link +
                               ", which is not on a floor below (floor " + std::to_string(found->second) + ")");
      }
      // A faulty link is kept as well, so later code cannot assume that every link names a row.
      row.links.push_back(link);
    }
    floorOf[row.name] = row.floor;
    table.rows.push_back(row);
  }
  return table;
}

namespace {

// The folders a row may include: its own and those it links, directly or
// through the rows it links.
std::set<std::string> Reach(const std::map<std::string, const FloorRow*>& byName, const FloorRow& row) {
  std::set<std::string> reach{row.name};
  std::vector<const FloorRow*> open{&row};
  while (!open.empty()) {
    const FloorRow* at = open.back();
    open.pop_back();
    for (const std::string& link : at->links) {
      const auto found = byName.find(link);
      // Links without a row are passed over. A folder is opened only when it is new to the set, so
      // the walk ends even if a faulty table links in a circle. If top links pc/low and that links
      // pc/base, top reaches all three, itself included.
      if (found != byName.end() && reach.insert(link).second) open.push_back(found->second);
    }
  }
  return reach;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text.empty() ? "nothing" : text;
}

}  // namespace

IncludeReport CheckIncludes(const FloorTable& table, const fs::path& src) {
  IncludeReport report;
  std::map<std::string, const FloorRow*> rowOf;
  std::set<std::string> tops;  // the first part of every row's name: platform, state, ...
  for (const FloorRow& row : table.rows) {
    // The pointers lead into table.rows, which stays unchanged for the whole call.
    rowOf[row.name] = &row;
    tops.insert(row.name.substr(0, row.name.find('/')));
  }
  std::map<std::string, std::set<std::string>> reachOf;
  // This needs a second loop, because Reach follows links through rowOf, which must be complete
  // first.
  for (const FloorRow& row : table.rows) reachOf[row.name] = Reach(rowOf, row);
  std::set<std::string> seen;

  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& path = entry.path();
    if (entry.is_regular_file() && (path.extension() == ".h" || path.extension() == ".cpp")) files.push_back(path);
  }
  // Directory iteration has no fixed order; sorting makes the faults come out in the same order on
  // each run.
  std::sort(files.begin(), files.end());

  // A quoted include is always the project's; one in angle brackets is when
  // it starts with a folder of the table (<platform/audio/audio.h>).
  const std::regex includeLine(R"(^\s*#\s*include\s*(["<])([^">]*)[">])");
  for (const fs::path& path : files) {
    ++report.files;
    const std::string relative = fs::relative(path, src).generic_string();
    const std::string shown = "src/" + relative;
    const std::string folder = fs::path(relative).parent_path().generic_string();
    const FloorRow* row = nullptr;
    // A row for the file itself, such as main.cpp, goes before the row of its folder. The folder
    // must match exactly: a file in pc/low/deeper does not fall under pc/low.
    if (const auto file = rowOf.find(relative); file != rowOf.end()) {
      row = file->second;
    } else if (const auto dir = rowOf.find(folder); dir != rowOf.end() && !folder.empty()) {
      row = dir->second;
    }
    if (row == nullptr) {
      report.faults.push_back(shown + ": stands in no folder of the floors table, so no library builds it");
      continue;
    }
    seen.insert(row->name);
    const std::set<std::string>& reach = reachOf[row->name];

    std::ifstream in(path);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch match;
      if (!std::regex_search(text, match, includeLine)) continue;
      const std::string included = match[2];
      const std::string includedFolder = fs::path(included).parent_path().generic_string();
      // For <SDL2/SDL.h> the first part is SDL2, which starts no row, so the line is skipped and
      // not counted. <top/top.h> goes on and is checked like a quoted include.
      if (match[1] == "<" && tops.count(included.substr(0, included.find('/'))) == 0) continue;
      ++report.includes;
      const std::string where = shown + ":" + std::to_string(line) + ": ";
      const auto target = rowOf.find(includedFolder);
      // Rows that name a .cpp file are not folders: "main.cpp/x.h" would otherwise find the row
      // main.cpp and pass as a folder.
      if (includedFolder.empty() || target == rowOf.end() || target->second->name.ends_with(".cpp")) {
        report.faults.push_back(where + "\"" + included +
                                "\" names no folder of the floors table; an include names the header's folder");
        continue;
      }
      const FloorRow& to = *target->second;
      if (to.name == row->name) continue;
      // The floor is tested before the links, so an include of the same or a higher floor gets
      // this message even when it is not linked either.
      if (to.floor >= row->floor) {
        report.faults.push_back(where + row->name + " (floor " + std::to_string(row->floor) + ") includes " +
                                to.name + ", on floor " + std::to_string(to.floor) +
                                ": a folder includes only folders on floors below its own");
      } else if (reach.count(to.name) == 0) {
        // The target is on a lower floor but not reachable: top on floor 3 may not include side on
        // floor 2 if it links only pc/low.
        report.faults.push_back(where + row->name + " includes " + to.name + ", which it does not link (it links " +
                                Joined(row->links) + ")");
      }
    }
  }
  for (const FloorRow& row : table.rows) {
    // A row counts as used once a file belongs to it, even if that file's includes have faults.
    if (seen.count(row.name) == 0) report.emptyRows.push_back(row.name);
  }
  return report;
}
