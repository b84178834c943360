// Real archives made at test time by the archivers of the tests' package
// list (zip, 7zz, lha, gcab, tar), from a folder of files.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

// Quotes `word` for /bin/sh.
inline std::string ShellWord(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

// Runs `command` in `directory` with its output dropped: true when it
// ended with 0.
inline bool RunIn(const std::string& directory, const std::string& command) {
  const std::string line = "cd " + ShellWord(directory) + " && { " + command + "; } >/dev/null 2>&1";
  const int status = std::system(line.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The command that packs the files and folders `what` (words for the
// shell, relative to the directory it runs in) into `archive`, by the
// archive's kind: "zip", "7z", "lha", "cab", "tar", "tar.gz", "tar.bz2",
// "tar.xz", "tar.zst".
inline std::string PackCommand(const std::string& kind, const std::string& archive, const std::string& what) {
  const std::string to = ShellWord(archive);
  if (kind == "zip") return "zip -q -r -X " + to + " " + what;
  if (kind == "7z") return "7zz a -bd " + to + " " + what;
  if (kind == "lha") return "lha -aq " + to + " " + what;
  if (kind == "cab") return "gcab -c -z " + to + " " + what;
  if (kind == "tar") return "tar -cf " + to + " " + what;
  if (kind == "tar.gz") return "tar -czf " + to + " " + what;
  if (kind == "tar.bz2") return "tar -cjf " + to + " " + what;
  if (kind == "tar.xz") return "tar -cJf " + to + " " + what;
  if (kind == "tar.zst") return "tar --zstd -cf " + to + " " + what;
  return "false";
}
