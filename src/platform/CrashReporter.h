#pragma once
// Desktop stand-in for the phone's crash-reporting library. It keeps custom keys, the
// user id and the most recent log messages, and writes one JSON report file per logged
// exception and per test crash under <data dir>/crash-reports/, and only while
// collection is on (a report holds what the player agreed to send). A test crash then
// aborts the process, as the real library's would.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace rampline::platform {

class CrashReporter {
 public:
  static constexpr std::size_t kRecentMessages = 64;
  static constexpr const char* kReportFolder = "crash-reports";

  static CrashReporter& Shared();

  // Where reports go; empty: nowhere (nothing is written).
  void SetDataDirectory(std::filesystem::path directory);
  void SetCollectionEnabled(bool enabled);
  bool collectionEnabled() const;

  void SetCustomKey(const std::string& key, const std::string& valueText);
  void SetUserId(const std::string& id);
  void LogMessage(const std::string& message);
  // The messages a report would carry now, oldest first.
  std::vector<std::string> RecentMessages() const;
  // Writes a report; answers its path, or empty when none was written.
  std::filesystem::path LogException(const std::string& exception);
  // Writes a crash report, then aborts.
  [[noreturn]] void CrashTest();

  // Reports written so far in this folder, oldest first (tests, the state dump).
  std::vector<std::filesystem::path> Reports() const;
  void Reset();  // forget keys, messages and settings (tests)

 private:
  std::filesystem::path WriteReport(const char* kind, const std::string& text);

  mutable std::mutex mutex_;
  std::filesystem::path directory_;
  bool collectionEnabled_ = false;
  std::map<std::string, std::string> customKeys_;
  std::string userId_;
  std::deque<std::string> recent_;
  int written_ = 0;
};

}  // namespace rampline::platform
