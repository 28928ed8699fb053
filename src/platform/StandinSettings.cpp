#include "platform/StandinSettings.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "engine/EngineLog.h"
#include "engine/JsonNesting.h"
#include "platform/FileBeneath.h"

namespace rampline::platform {
namespace {

// One record file kept open for the run, written through its own buffer.
struct OpenRecord {
  std::FILE* file = nullptr;
  // Set by Record and cleared by a flush, so files without new lines are skipped.
  bool dirty = false;
};

struct State {
  std::mutex mutex;
  StandinOptions options;
  nlohmann::json settings = nlohmann::json::object();
  // Names that have already had their warning. Open does not try them again until Set clears the
  // set.
  std::set<std::string, std::less<>> failedRecords;
  std::set<std::string, std::less<>> wrongTypes;  // keys already reported
  std::map<std::string, OpenRecord, std::less<>> records;
  // Writes out what is still buffered when the program ends normally.
  ~State() { CloseRecords(); }

  void FlushRecords() {
    for (auto& [name, record] : records) {
      if (record.dirty && std::fflush(record.file) != 0) Failed(name, "cannot be written");
      record.dirty = false;
    }
  }
  void CloseRecords() {
    FlushRecords();
    for (auto& [name, record] : records) std::fclose(record.file);
    records.clear();
  }
  // One warning per stand-in; the caller goes on.
  void Failed(std::string_view name, const std::string& why) {
    // The insert succeeds only the first time a name comes in, which keeps a failing record from
    // logging on every call.
    if (failedRecords.insert(std::string(name)).second) {
      engine::EngineLog::Warning("stand-in record '" + RelativeRecordPath(name).string() + "' " +
                                 why);
    }
  }
  static std::filesystem::path RelativeRecordPath(std::string_view name) {
    return std::filesystem::path("standins") / (std::string(name) + ".jsonl");
  }
  // Returns the file already open for the name or opens it for appending; null when that failed
  // now or earlier. The State keeps ownership, so callers must not close it.
  std::FILE* Open(std::string_view name) {
    auto it = records.find(name);
    if (it != records.end()) return it->second.file;
    if (failedRecords.contains(name)) return nullptr;
    const std::filesystem::path relative = RelativeRecordPath(name);
    OpenedBeneath opened = OpenBeneath(options.dataDir, relative, BeneathMode::Append);
    std::FILE* file = opened.fd >= 0 ? ::fdopen(opened.fd, "a") : nullptr;
    if (!file) {
      // When fdopen fails, the descriptor still belongs to this function. On success the FILE
      // takes it over and fclose releases it.
      if (opened.fd >= 0) ::close(opened.fd);
      Failed(name, opened.refusedLink
                       ? "refused: a link leads out of the data folder at " + opened.error
                       : "cannot be opened (" + opened.error + ")");
      return nullptr;
    }
    records.emplace(std::string(name), OpenRecord{file, false});
    return file;
  }
};
State& TheState() {
  static State state;
  return state;
}

}  // namespace

std::optional<nlohmann::json> StandinSettings::Parse(std::string_view text) {
  nlohmann::json parsed = engine::ParseOutsideJson(text);
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}

// A missing file or an empty data folder quietly gives empty settings, while a file that is not a
// JSON object logs an error. Both still end in Set, so settings from an earlier load never linger.
void StandinSettings::Load(const StandinOptions& options) {
  nlohmann::json settings = nlohmann::json::object();
  const std::filesystem::path file = options.dataDir / kFileName;
  std::error_code error;
  if (!options.dataDir.empty() && std::filesystem::is_regular_file(file, error)) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (std::optional<nlohmann::json> parsed = Parse(text.str())) {
      settings = std::move(*parsed);
    } else {
      engine::EngineLog::Error("stand-in settings '" + file.string() +
                               "' are not a JSON object (or nest deeper than " +
                               std::to_string(engine::kMaxJsonNesting) + "); using defaults");
    }
  }
  Set(options, std::move(settings));
}

void StandinSettings::Set(const StandinOptions& options, nlohmann::json settings) {
  std::lock_guard lock(TheState().mutex);
  // Must come before the new options: open files are looked up by name alone, so one left open
  // would keep taking records in the old folder. This is the State method; the public CloseRecords
  // would lock the mutex a second time.
  TheState().CloseRecords();
  TheState().options = options;
  TheState().settings = settings.is_object() ? std::move(settings) : nlohmann::json::object();
  TheState().failedRecords.clear();
  TheState().wrongTypes.clear();
}

const StandinOptions& StandinSettings::Options() { return TheState().options; }

// Returns a copy, usable after the mutex is released. A missing section or one that is not an
// object comes back as an empty object, so callers can search it without a check.
nlohmann::json StandinSettings::Section(std::string_view name) {
  std::lock_guard lock(TheState().mutex);
  auto it = TheState().settings.find(name);
  if (it == TheState().settings.end() || !it->is_object()) return nlohmann::json::object();
  return *it;
}

std::filesystem::path StandinSettings::RecordFile(std::string_view name) {
  std::lock_guard lock(TheState().mutex);
  if (TheState().options.dataDir.empty()) return {};
  return TheState().options.dataDir / "standins" / (std::string(name) + ".jsonl");
}

void StandinSettings::Record(std::string_view name, const nlohmann::json& record) {
  // Without indentation a record stays on one line, as the format needs. Invalid UTF-8 is
  // replaced, where the default handling would throw. Done before locking to keep the locked part
  // short.
  std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  line += '\n';
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  // Without a data folder, records are dropped silently.
  if (state.options.dataDir.empty()) return;
  std::FILE* file = state.Open(name);
  if (!file) return;
  if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) {
    state.Failed(name, "cannot be written");
    return;
  }
  // The lookup cannot miss, because Open returns a file only when the name is in the map.
  state.records.find(name)->second.dirty = true;
}

void StandinSettings::FlushRecords() {
  std::lock_guard lock(TheState().mutex);
  TheState().FlushRecords();
}

void StandinSettings::CloseRecords() {
  std::lock_guard lock(TheState().mutex);
  TheState().CloseRecords();
}

void ReportWrongSettingType(std::string_view key, std::string_view expected) {
  {
    std::lock_guard lock(TheState().mutex);
    // Keys are remembered without their section, so a wrong "url" in two sections is reported
    // once, until Set clears the list. The lock ends before the logging below.
    if (!TheState().wrongTypes.emplace(key).second) return;
  }
  engine::EngineLog::Error(std::string(StandinSettings::kFileName) + ": \"" + std::string(key) +
                           "\" is not " + std::string(expected) + "; taken as absent");
}

// An absent key gives the fallback silently; a wrong type gives it with a report. Integers count
// as numbers, so 2 reads as 2.0, but the string "2" does not.
double SettingNumber(const nlohmann::json& section, std::string_view key, double fallback) {
  auto it = section.find(key);
  if (it == section.end()) return fallback;
  if (!it->is_number()) {
    ReportWrongSettingType(key, "a number");
    return fallback;
  }
  return it->get<double>();
}
bool SettingBool(const nlohmann::json& section, std::string_view key, bool fallback) {
  auto it = section.find(key);
  if (it == section.end()) return fallback;
  // Numbers are not converted: 0 or 1 is reported and the fallback used.
  if (!it->is_boolean()) {
    ReportWrongSettingType(key, "true or false");
    return fallback;
  }
  return it->get<bool>();
}
std::string SettingString(const nlohmann::json& section, std::string_view key,
                          std::string_view fallback) {
  auto it = section.find(key);
  if (it == section.end()) return std::string(fallback);
  if (!it->is_string()) {
    ReportWrongSettingType(key, "a string");
    return std::string(fallback);
  }
  return it->get<std::string>();
}

}  // namespace rampline::platform
