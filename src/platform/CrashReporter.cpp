/*
 * Gathers context for crash reports in one process-wide object and writes it out as JSON files.
 * The setters and LogMessage only change memory; LogException and CrashTest pass through
 * WriteReport, which needs both a data directory and enabled collection. One mutex guards all
 * members, and the public methods take it before touching them. A report is written under a
 * temporary name and then renamed, so Reports does not list a half-written one.
 */
#include "platform/CrashReporter.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/EngineLog.h"

namespace rampline::platform {

CrashReporter& CrashReporter::Shared() {
  static CrashReporter reporter;
  return reporter;
}

void CrashReporter::SetDataDirectory(std::filesystem::path directory) {
  std::lock_guard lock(mutex_);
  directory_ = std::move(directory);
}

void CrashReporter::SetCollectionEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  // Switching collection off stops the writing only; keys, user id and messages go on being
  // gathered.
  collectionEnabled_ = enabled;
}

bool CrashReporter::collectionEnabled() const {
  std::lock_guard lock(mutex_);
  return collectionEnabled_;
}

void CrashReporter::SetCustomKey(const std::string& key, const std::string& valueText) {
  std::lock_guard lock(mutex_);
  customKeys_[key] = valueText;
}

void CrashReporter::SetUserId(const std::string& id) {
  std::lock_guard lock(mutex_);
  userId_ = id;
}

void CrashReporter::LogMessage(const std::string& message) {
  std::lock_guard lock(mutex_);
  recent_.push_back(message);
  while (recent_.size() > kRecentMessages) recent_.pop_front();
}

std::vector<std::string> CrashReporter::RecentMessages() const {
  std::lock_guard lock(mutex_);
  return {recent_.begin(), recent_.end()};
}

std::filesystem::path CrashReporter::LogException(const std::string& exception) {
  std::lock_guard lock(mutex_);
  return WriteReport("exception", exception);
}

void CrashReporter::CrashTest() {
  {
    // The inner scope releases the lock before the abort, which happens even if no report was
    // written.
    std::lock_guard lock(mutex_);
    WriteReport("crash", "test crash");
  }
  std::abort();
}

// The caller must hold mutex_. It is not recursive, so calling a public method that locks from
// here would deadlock.
std::filesystem::path CrashReporter::WriteReport(const char* kind, const std::string& text) {
  if (!collectionEnabled_ || directory_.empty()) return {};
  const std::filesystem::path folder = directory_ / kReportFolder;
  std::error_code ec;
  // A failure is not checked here: opening the file below then fails and is logged.
  std::filesystem::create_directories(folder, ec);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long millis = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  // Time, process and a counter keep names unique across runs and within one.
  char name[96];
  // Gives, for example, "report-1700000000000-4242-001.json". The counter goes up before the
  // write, so a failed report uses up its number.
  std::snprintf(name, sizeof name, "report-%lld-%d-%03d.json", millis, static_cast<int>(getpid()),
                ++written_);
  const std::filesystem::path file = folder / name;
  nlohmann::ordered_json report{{"kind", kind},
                                {"time", millis / 1000},
                                {"message", text},
                                {"userId", userId_},
                                {"customKeys", customKeys_},
                                {"recentMessages", recent_}};
  // The extension becomes ".tmp", which Reports skips.
  const std::filesystem::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    // Invalid UTF-8 in a message or key is replaced; the default handler would throw and lose the
    // report.
    out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Pushes buffered bytes out so that a write error shows in the stream state tested next.
    out.flush();
    if (!out) {
      engine::EngineLog::Error("CrashReporter :: could not write the report " + file.string());
      std::filesystem::remove(temporary, ec);
      return {};
    }
  }
  // The stream was closed at the end of the scope above, so the complete file gets its final name
  // in one step.
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    engine::EngineLog::Error("CrashReporter :: could not write the report " + file.string() +
                             ": " + ec.message());
    std::filesystem::remove(temporary, ec);
    return {};
  }
  return file;
}

std::vector<std::filesystem::path> CrashReporter::Reports() const {
  std::lock_guard lock(mutex_);
  std::vector<std::filesystem::path> reports;
  std::error_code ec;
  const std::filesystem::path folder = directory_ / kReportFolder;
  // Without the test for an empty directory, the folder would be a relative path in the working
  // directory.
  if (directory_.empty() || !std::filesystem::is_directory(folder, ec)) return reports;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".json") reports.push_back(entry.path());
  }
  // The names begin with the time in milliseconds, so text order is time order while the digit
  // count is equal.
  std::sort(reports.begin(), reports.end());
  return reports;
}

void CrashReporter::Reset() {
  std::lock_guard lock(mutex_);
  directory_.clear();
  collectionEnabled_ = false;
  customKeys_.clear();
  userId_.clear();
  // written_ is left alone, so file names stay unique in this process after a reset.
  recent_.clear();
}

}  // namespace rampline::platform
