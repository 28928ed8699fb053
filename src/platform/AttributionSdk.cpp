/*
 * Plays an attribution SDK: the set-up calls write records, and StartSdk schedules one delayed
 * answer to the listener that InitSdk stored. The static methods share one state, whose generation
 * number lets Reset cancel answers still waiting. A listener has to be in place by the time the
 * answer falls due, or nothing is delivered. GetAppsFlyerId works apart from this, with its own
 * lock and an id kept in memory and, where there is a data folder, in a file.
 */
#include "platform/AttributionSdk.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/EngineLog.h"
#include "platform/FileBeneath.h"
#include "platform/StandinSettings.h"
#include "platform/StandinTimer.h"

namespace rampline::platform {
namespace {

constexpr const char* kRecord = "attribution";
// One pair inside double braces builds a JSON object, not an array.
const nlohmann::json kOrganicConversion = {{"af_status", "Organic"}};

struct State {
  std::weak_ptr<AttributionConversionListener> listener;
  bool started = false;
  std::uint64_t generation = 0;  // answers of a start before Reset are dropped
};
State& TheState() {
  static State state;
  return state;
}

}  // namespace

void AttributionSdk::InitSdk(const std::string& devKey, const std::string& appId,
                             std::weak_ptr<AttributionConversionListener> listener) {
  TheState().listener = std::move(listener);
  StandinSettings::Record(kRecord, {{"call", "initSDK"},
                                    {"appId", appId},
                                    {"devKeySet", !devKey.empty()}});
}

void AttributionSdk::SetCustomerUserId(const std::string& id) {
  StandinSettings::Record(kRecord, {{"call", "setCustomerUserId"}, {"id", id}});
}

void AttributionSdk::SetAdditionalData(const std::map<std::string, std::string>& data) {
  StandinSettings::Record(kRecord, {{"call", "setAdditionalData"}, {"data", data}});
}

void AttributionSdk::UpdateServerUninstallToken(const std::string& token) {
  // A push token is a credential: the record says only that one came.
  StandinSettings::Record(kRecord, {{"call", "updateServerUninstallToken"}, {"tokenSet", !token.empty()}});
}

void AttributionSdk::StartSdk() {
  TheState().started = true;
  StandinSettings::Record(kRecord, {{"call", "startSDK"}});
  const nlohmann::json section = StandinSettings::Section(kRecord);
  // Read before the conversion because it decides whether a null conversion means silence.
  const bool fail = SettingBool(section, "fail", false);
  // A real attribution service answers an organic install within a second; "conversion":
  // null keeps it silent, so that the caller's time-out decides.
  nlohmann::json conversion = kOrganicConversion;
  if (auto given = section.find("conversion"); given != section.end()) {
    if (given->is_null()) {
      // With "fail" set, a null conversion does not silence the answer: the failure is still
      // delivered.
      if (!fail) return;
    } else if (given->is_object()) {
      // A value of another type, such as a string or an array, is ignored and the organic answer
      // stays.
      conversion = *given;
    }
  }
  // Settled now and copied into the callback, so a settings change during the delay does not alter
  // this answer.
  const std::string text = fail ? std::string() : conversion.dump();
  const float seconds = static_cast<float>(SettingNumber(section, "delaySeconds", 0.5));
  const std::uint64_t generation = TheState().generation;
  AfterRealSeconds(seconds, [fail, text, generation] {
    // A start made at generation 0 finds 1 here after a Reset and gives up without recording a
    // callback.
    if (generation != TheState().generation) return;
    // Looked up when the answer is due, so a later InitSdk redirects it; the locked pointer keeps
    // the listener alive during the call.
    auto listener = TheState().listener.lock();
    if (!listener) return;
    StandinSettings::Record(kRecord, {{"callback", fail ? "onConversionDataFail"
                                                        : "onConversionDataSuccess"}});
    if (fail) {
      listener->onConversionDataFail("conversion failed (stand-in setting)");
    } else {
      listener->onConversionDataSuccess(text);
    }
  });
}

void AttributionSdk::AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                                           const std::map<std::string, std::string>& parameters) {
  StandinSettings::Record(kRecord, {{"call", "attributeAndOpenStore"},
                                    {"appId", appId},
                                    {"campaign", campaign},
                                    {"parameters", parameters}});
}

std::string AttributionSdk::GetAppsFlyerId() {
  static std::mutex mutex;
  static std::string id;
  static std::filesystem::path madeFor;
  std::lock_guard lock(mutex);
  const std::filesystem::path dataDir = StandinSettings::Options().dataDir;
  // The cached id counts only for the folder it was made for; after a change of data folder it is
  // looked up again. Testing for an empty id makes the first call go on even when the folder is
  // empty too.
  if (!id.empty() && madeFor == dataDir) return id;
  madeFor = dataDir;
  // Kept beside the stand-ins' records, read and written without following links.
  const std::filesystem::path file = std::filesystem::path("standins") / "attribution-id";
  if (!dataDir.empty()) {
    // A missing file gives no descriptor and falls through to making a new id.
    OpenedBeneath opened = OpenBeneath(dataDir, file, BeneathMode::Read);
    if (opened.fd >= 0) {
      char text[128] = {};
      const ssize_t got = ::read(opened.fd, text, sizeof text - 1);
      ::close(opened.fd);
      // Built from the byte count, so a failed read (-1) or an empty file gives an empty string;
      // at most 127 bytes are taken.
      std::string stored(text, got > 0 ? static_cast<std::size_t>(got) : 0);
      // For "1700-42\n" the last kept character is at index 6, so the erase starts at 7. With
      // nothing but white space the search gives npos, and npos + 1 wraps to 0, which clears the
      // string.
      stored.erase(stored.find_last_not_of(" \r\n\t") + 1);
      // A stored text that is too short or has white space inside is discarded and replaced by a
      // new id.
      if (stored.size() >= 8 && stored.find_first_of(" \r\n\t") == std::string::npos) {
        return id = stored;
      }
    }
  }
  // Time and randomness: "1700000000000-1234567890123456789", as the real id looks.
  std::random_device device;
  std::mt19937_64 random(device());
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // The remainder stays below 10^19, so the second part has at most 19 digits.
  id = std::to_string(millis) + "-" + std::to_string(random() % 10000000000000000000ULL);
  if (!dataDir.empty()) {
    OpenedBeneath opened = OpenBeneath(dataDir, file, BeneathMode::Replace);
    if (opened.fd >= 0) {
      const std::string line = id + "\n";
      // A partial write counts as a failure too; the id in memory is used regardless.
      if (::write(opened.fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        engine::EngineLog::Warning("attribution stand-in: its id cannot be stored");
      }
      ::close(opened.fd);
    } else if (opened.refusedLink) {
      engine::EngineLog::Warning("attribution stand-in: id not stored, a link leads out of the "
                                 "data folder at " + opened.error);
    }
  }
  // Returned even when storing failed or there is no data folder; it then lasts only as long as
  // the cached copy.
  return id;
}

bool AttributionSdk::IsStarted() { return TheState().started; }

void AttributionSdk::Reset() {
  TheState().listener.reset();
  TheState().started = false;
  // Advancing the number, not setting it back to 0, is what makes answers already scheduled fail
  // their comparison.
  ++TheState().generation;
}

}  // namespace rampline::platform
