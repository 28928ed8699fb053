#pragma once
// What our stand-ins for the outside SDKs and native classes share: their settings, one
// file "standins.json" in the data directory (absent means defaults; malformed means
// defaults and one error line), and their records, one JSON object a line in
// "standins/<name>.jsonl" of the data directory, so a run can be read afterwards.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace rampline::platform {

struct StandinOptions {
  std::filesystem::path dataDir;           // empty: nothing is recorded, settings are defaults
  bool headless = false;                   // no window: popups answer by themselves as set
  std::filesystem::path remoteConfigFile;  // --remote-config; read at every fetch
};

class StandinSettings {
 public:
  static constexpr const char* kFileName = "standins.json";

  // The settings in `text`: none when it is not a JSON object or nests too deep.
  static std::optional<nlohmann::json> Parse(std::string_view text);
  // Reads "standins.json" of the options' data directory.
  static void Load(const StandinOptions& options);
  // Settings given directly (tests).
  static void Set(const StandinOptions& options, nlohmann::json settings);
  static const StandinOptions& Options();
  // The section of one stand-in ("remoteConfig", "analytics", ...); an empty object
  // when absent or not an object.
  static nlohmann::json Section(std::string_view name);

  // Appends `record` as one line to "standins/<name>.jsonl". The file stays open for
  // the run and is written through a buffer: the frame's end, a pause and the exit
  // flush it (FlushRecords), so a reader sees every line of the frames before. The
  // file is opened without following links beneath the data folder: a linked
  // "standins" folder or record is refused. Failures are one warning per stand-in
  // and never stop the caller.
  static void Record(std::string_view name, const nlohmann::json& record);
  static void FlushRecords();
  static void CloseRecords();
  static std::filesystem::path RecordFile(std::string_view name);
};

// Typed reads of a section member with a fallback when absent. A member of another type is
// taken as absent, with one error line naming the key (once per key while the settings last).
double SettingNumber(const nlohmann::json& section, std::string_view key, double fallback);
bool SettingBool(const nlohmann::json& section, std::string_view key, bool fallback);
std::string SettingString(const nlohmann::json& section, std::string_view key,
                          std::string_view fallback);
// The error line of a member of the wrong type, for readers of other kinds ("an array").
void ReportWrongSettingType(std::string_view key, std::string_view expected);

}  // namespace rampline::platform
