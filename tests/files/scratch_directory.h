// A fresh directory under the test temp directory that is made current for
// the test, with the old current directory put back and the directory
// removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

class ScratchDirectory {
 public:
  ScratchDirectory() {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here)) home_ = here;
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "ansiscope-files-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
    if (!path_.empty() && chdir(path_.c_str()) != 0) path_.clear();
  }
  ~ScratchDirectory() {
    if (!home_.empty() && chdir(home_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << home_;
    std::error_code ignored;
    if (!path_.empty()) {
      // Read-only files and directories must be removable.
      for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      }
      std::filesystem::remove_all(path_, ignored);
    }
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  bool Ready() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  const std::string& Home() const { return home_; }

  // Writes `content` into `name`, relative to this directory.
  void Write(const std::string& name, const std::string& content = "x") const {
    std::ofstream(std::filesystem::path(path_) / name, std::ios::binary) << content;
  }
  void MakeDirectory(const std::string& name) const {
    std::filesystem::create_directories(std::filesystem::path(path_) / name);
  }

 private:
  std::string home_;
  std::string path_;
};
