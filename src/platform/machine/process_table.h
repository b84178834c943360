// The processes of the machine as /proc lists them: what the orphaned
// process group test and a child's session both look for.
#pragma once

#include <sys/types.h>

#include <vector>

struct ProcessEntry {
  pid_t pid = 0;
  char state = 0;  // 'R', 'S', 'T', 'Z' ...
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = 0;
};

// Every process that /proc lists at this moment (a process that ends while
// the list is read may be missing). False when /proc cannot be read.
bool ReadProcessTable(std::vector<ProcessEntry>* entries);
