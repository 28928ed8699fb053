/*
 * Builds three JSON objects from the SDK's static state at the moment of the call and keeps
 * nothing between calls. The remote configuration part merges two sources: the recorded reads come
 * first, then fetched keys that nobody read. IsSecret filters both of these lists. The
 * configuration page of the QA panel builds its rows from the same object, so its member names
 * matter there too.
 */
#include "sdk/SdkStateDump.h"

#include <set>
#include <string>

#include "platform/StandinSettings.h"
#include "privacy/IConsentService.h"
#include "sdk/FirebaseRemoteConfig.h"
#include "sdk/ParameterOverrides.h"
#include "sdk/ParameterReads.h"
#include "sdk/Tovik.h"

namespace rampline::sdk {
namespace {
// Keys whose values are secrets of the build: never written out.
bool IsSecret(const std::string& key) { return key == "AppsFlyer_devKey"; }
}  // namespace

nlohmann::json DumpConsentState() {
  using Talvane::Consent::ConsentType;
  nlohmann::json out = nlohmann::json::object();
  auto consent = Tovik::consentService();
  for (ConsentType type : Talvane::Consent::kConsentTypeValues) {
    // Every type gets an entry even when no consent service exists.
    out[Talvane::Consent::ToString(type)] =
        consent ? Talvane::Consent::ToString(consent->GetConsentStatus(type)) : "Unknown";
  }
  return out;
}

nlohmann::json DumpSdkState() {
  const Tovik::StartUpStates s = Tovik::States();
  return {{"started", s.started},
          {"destroyed", Tovik::WasDestroyed()},
          {"remoteConfigStarted", s.remoteConfigStarted},
          {"attributionStarted", s.attributionStarted},
          {"adsRoutineLaunched", s.adsRoutineLaunched},
          {"adsInitialized", s.adsInitialized},
          {"socialSdkStarted", s.socialSdkStarted},
          {"socialSdkInitialized", s.socialSdkInitialized}};
}

nlohmann::json DumpRemoteConfigState() {
  std::string state = "not started";
  // Later tests overwrite earlier ones, so their order matters: initialised and fetched but not
  // ready ends as "fetch failed", and running without the bridge replaces whatever was found
  // before.
  if (FirebaseRemoteConfig::FirebaseConfigInitialized()) state = "initialising";
  if (FirebaseRemoteConfig::FirebaseConfigFetched()) state = "fetch failed";
  if (FirebaseRemoteConfig::FirebaseConfigReady()) state = "ready";
  if (FirebaseRemoteConfig::FirebaseConfigInitialized() && !FirebaseRemoteConfig::UsesBridge()) {
    state = "off (alternative services only)";
  }
  const platform::StandinOptions& options = platform::StandinSettings::Options();
  std::string source = "none";
  // A configured file wins; the URL is looked up only when there is none.
  if (!options.remoteConfigFile.empty()) {
    source = "file " + options.remoteConfigFile.string();
  } else if (std::string url = platform::SettingString(
                 platform::StandinSettings::Section("remoteConfig"), "url", "");
             !url.empty()) {
    source = "http " + url;
  }
  nlohmann::json keys = nlohmann::json::array();
  // A key both read and fetched is listed once, with the value its reader got.
  std::set<std::string> listed;
  for (const ParameterRead& read : ParameterReads::All()) {
    if (IsSecret(read.key)) continue;
    keys.push_back({{"key", read.key}, {"value", read.value}, {"origin", read.origin}, {"read", true}});
    listed.insert(read.key);
  }
  if (FirebaseRemoteConfig* remote = FirebaseRemoteConfig::Instance()) {
    for (const auto& [key, value] : remote->remoteConfigs()) {
      if (listed.count(key) || IsSecret(key)) continue;
      keys.push_back({{"key", key}, {"value", value}, {"origin", "remote"}, {"read", false}});
    }
  }
  nlohmann::json out = {{"state", state}, {"source", source}, {"keys", keys}};
  // What a tester overrode for this run from the QA panel (reads of them say "override").
  if (!ParameterOverrides::All().empty()) {
    // The "overrides" member is absent, not empty, when nothing is overridden.
    nlohmann::json overrides = nlohmann::json::object();
    for (const auto& [key, value] : ParameterOverrides::All()) overrides[key] = value;
    out["overrides"] = std::move(overrides);
  }
  return out;
}

}  // namespace rampline::sdk
