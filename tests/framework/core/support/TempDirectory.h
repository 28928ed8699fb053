/*
 * Gives a test a place for its files that lasts as long as the object. The helpers take names
 * relative to the directory, and the paths they return are plain strings that go stale once the
 * destructor has run.
 */
#pragma once
// A fresh directory under the system's temporary directory, removed with its contents.
#include <filesystem>
#include <fstream>
#include <string>

#include "support/UniqueTempDir.h"

class TempDirectory {
 public:
  TempDirectory() { path_ = rampline::testing::MakeUniqueTempDir("rampline-core"); }
  ~TempDirectory() {
    // The overload with an error code reports a failed removal without throwing, since an
    // exception leaving a destructor would end the program.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  // A copy would remove the directory while the other object still uses it.
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  std::string Path() const { return path_.string(); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    // Binary mode keeps line ends as given on every platform. The temporary stream closes at the
    // end of the statement, so the file can be read straight afterwards.
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

 private:
  std::filesystem::path path_;
};
