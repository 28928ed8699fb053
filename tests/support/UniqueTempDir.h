#pragma once
// A folder of its own under the temporary directory for one test: tests run in parallel,
// several processes at once, so no two may share a fixed name.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace rampline::testing {

// Makes a new folder "<prefix>-XXXXXX" (mkdtemp) and returns its path.
inline std::filesystem::path MakeUniqueTempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  return pattern;
}

// The folder above, removed with its contents when the owner goes.
class UniqueTempDir {
 public:
  explicit UniqueTempDir(const std::string& prefix) : path_(MakeUniqueTempDir(prefix)) {}
  ~UniqueTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  UniqueTempDir(const UniqueTempDir&) = delete;
  UniqueTempDir& operator=(const UniqueTempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace rampline::testing
