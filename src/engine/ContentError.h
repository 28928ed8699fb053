#pragma once
// Failure to load a content file: names the file and the JSON path of the fault.
#include <stdexcept>
#include <string>

namespace rampline::engine {

class ContentError : public std::runtime_error {
 public:
  ContentError(const std::string& file, const std::string& jsonPath, const std::string& message)
      : std::runtime_error(file + ": " + jsonPath + ": " + message),
        file_(file),
        jsonPath_(jsonPath) {}
  const std::string& file() const { return file_; }
  const std::string& jsonPath() const { return jsonPath_; }

 private:
  std::string file_;
  std::string jsonPath_;
};

}  // namespace rampline::engine
