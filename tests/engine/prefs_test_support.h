#pragma once
// Shared by the preference-store tests: a scratch directory and a capture of error lines.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/EngineLog.h"

namespace rampline::engine::testing {

// A fresh directory, removed with everything in it when the test ends.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rampline-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data())) _path = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return _path; }
  std::filesystem::path operator/(const std::string& name) const { return _path / name; }

 private:
  std::filesystem::path _path;
};

// Collects the error lines written to the engine log while it lives.
class ErrorLines {
 public:
  ErrorLines()
      : _token(EngineLog::Subscribe([this](const LogEntry& entry) {
          if (entry.level == LogLevel::Error) lines.push_back(entry.message);
        })) {}
  ~ErrorLines() { EngineLog::Unsubscribe(_token); }
  ErrorLines(const ErrorLines&) = delete;
  ErrorLines& operator=(const ErrorLines&) = delete;

  std::vector<std::string> lines;

 private:
  int _token;
};

}  // namespace rampline::engine::testing
