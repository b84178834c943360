/*
 * Walks the numeric names in /proc and parses the start of each stat file into the caller's
 * vector. The vector is emptied first, so a failed open leaves it empty; a process whose file
 * cannot be opened or parsed is skipped.
 */
#include "platform/machine/process_table.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ReadProcessTable(std::vector<ProcessEntry>* entries) {
  entries->clear();
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // A name such as "self" converts to 0, and one with trailing letters leaves end short of the
    // terminator, so only whole positive numbers pass.
    if (pid <= 0 || *end != '\0') continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* file = std::fopen(path, "r");
    if (!file) continue;
    char line[1024];
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    // The name in parentheses may hold anything; the fields follow the last ")".
    const char* after = read ? std::strrchr(line, ')') : nullptr;
    char state = 0;
    long parent = 0, group = 0, session = 0;
    if (!after || std::sscanf(after + 1, " %c %ld %ld %ld", &state, &parent, &group, &session) != 4) continue;
    entries->push_back({static_cast<pid_t>(pid), state, static_cast<pid_t>(parent), static_cast<pid_t>(group),
                        static_cast<pid_t>(session)});
  }
  closedir(proc);
  return true;
}
