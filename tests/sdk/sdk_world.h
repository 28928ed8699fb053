#pragma once
// The SDK's start-up in the smallest world that shows it: an engine whose content
// folder holds only the property list a test writes, the framework started with the
// consent service on a node of the test's choosing, the stand-ins in a temporary data
// directory, and time advanced frame by frame (1/60 s real and game time each).
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/ThreadUtility.h"
#include "platform/AttributionSdk.h"
#include "platform/StandinSettings.h"
#include "platform/Standins.h"
#include "privacy/ApplicationMetadataService.h"
#include "privacy/ConsentService.h"
#include "privacy/PrivacyTypes.h"
#include "sdk/AppsFlyerProvider.h"
#include "sdk/FirebaseBinding.h"
#include "sdk/FirebaseRemoteConfig.h"
#include "sdk/ParameterReads.h"
#include "sdk/Tovik.h"
#include "support/TempDirectory.h"

namespace rampline::sdk::startup {

using Talvane::Consent::ConsentStatus;
using Talvane::Consent::ConsentType;

// A property list of string values.
inline std::string PropertyList(const std::vector<std::pair<std::string, std::string>>& values) {
  std::string out = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)";
  for (const auto& [key, value] : values) out += "<key>" + key + "</key><string>" + value + "</string>";
  return out + "</dict></plist>";
}

// The ids every build has; tests add the switches they look at.
inline std::vector<std::pair<std::string, std::string>> BaseList() {
  return {{"Facebook_appId", "1"}, {"AppsFlyer_appId", "com.test"}, {"AppsFlyer_devKey", "dev-key"},
          {"appId", "com.test"}};
}

class SdkWorld {
 public:
  struct Setup {
    std::vector<std::pair<std::string, std::string>> list = BaseList();
    nlohmann::json standins = nlohmann::json::object();
    std::string remoteConfig;  // the --remote-config file's text; none when empty
    // Stored statuses before the start (Analytics, PrivacyPolicy).
    ConsentStatus analytics = ConsentStatus::Unknown;
    ConsentStatus privacy = ConsentStatus::Unknown;
    // Further framework services to run, by type name.
    std::vector<std::string> services;
  };

  explicit SdkWorld(Setup setup) {
    Tovik::ResetForNewEngine();
    ParameterReads::Clear();
    platform::AttributionSdk::Reset();
    std::filesystem::create_directories(dir.Path() + "/content/Android");
    std::ofstream(dir.Path() + "/content/Android/AndroidConfiguration.plist") << PropertyList(setup.list);
    engine::EngineConfig config;
    config.contentRoot = dir.Path() + "/content";
    config.prefs = engine::MakeMemoryPreferenceStore();
    engine = std::make_unique<engine::Engine>(std::move(config));
    // A phone-sized display (5 inches at 440 dpi), as the SDK expects of its device.
    engine->screen().width = 1080;
    engine->screen().height = 1920;
    engine->screen().dpi = 440.f;
    if (setup.analytics != ConsentStatus::Unknown) {
      engine->prefs().SetInt("consent_status_Analytics", static_cast<int>(setup.analytics));
    }
    if (setup.privacy != ConsentStatus::Unknown) {
      engine->prefs().SetInt("consent_status_PrivacyPolicy", static_cast<int>(setup.privacy));
    }
    platform::StandinOptions options;
    options.dataDir = dir.Path() + "/data";
    options.headless = true;
    if (!setup.remoteConfig.empty()) {
      options.remoteConfigFile = dir.Path() + "/remote.json";
      std::ofstream(options.remoteConfigFile) << setup.remoteConfig;
    }
    platform::InstallStandins(*engine, options);
    platform::StandinSettings::Set(options, setup.standins);
    // The privacy popup accepts at once when asked (tests that ask say so).
    dir.Write("config.json", R"({"diagnostics": {"throwExceptions": "false"}, "consent": {
        "consentTypeViewConfigurations": [
          {"consentType": 3, "consentViewTypeName": "Talvane.Consent.PrivacyPolicyView", "askForConsentAutomatically": false},
          {"consentType": 8, "consentViewTypeName": "Talvane.Consent.AdvertisingIdentifierConsentView", "askForConsentAutomatically": false}],
        "consentStatusDataTypeName": "Talvane.Consent.PreferencesConsentStatusData"},
        "core.default_pp_screen": {"useLocalizationModule": false}})");
    Talvane::Consent::RegisterPrivacyTypes();
    Talvane::ConfigTools::Reset();
    Talvane::CoreEnvironment environment;
    environment.preferences = &engine->prefs();
    environment.paths.persistentDataPath = dir.Path() + "/data";
    environment.shippedConfigPath = dir.Path() + "/config.json";
    std::vector<std::string> services{Talvane::TypeName<Talvane::Consent::ConsentService>(),
                                      Talvane::TypeName<Talvane::Consent::ApplicationMetadataService>()};
    services.insert(services.end(), setup.services.begin(), setup.services.end());
    Talvane::Core::SetServiceTypes(services);
    Talvane::Core::Initialize(environment);
  }
  ~SdkWorld() {
    Talvane::Core::ShutDown(true);
    Talvane::Core::SetServiceTypes(std::nullopt);
    Talvane::ConfigTools::Reset();
    Talvane::ConfigTools::SetPreferenceStore(nullptr);  // the engine's store goes with it
    Talvane::Exceptions::SetThrowExceptions(false);
    engine.reset();
    Tovik::ResetForNewEngine();
    platform::AttributionSdk::Reset();
  }

  // Runs frames of 1/60 s; the framework's main-thread queue is drained each frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine->RunFrame(1.0 / 60);
      Talvane::Utility::ThreadUtility::InvokeAwaitingCallbacks();
    }
  }
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }
  std::shared_ptr<Talvane::Consent::IConsentService> consent() const { return Tovik::consentService(); }
  // Lines of one stand-in's record.
  std::vector<nlohmann::json> Records(const std::string& name) const {
    std::vector<nlohmann::json> out;
    platform::StandinSettings::FlushRecords();
    std::ifstream in(dir.Path() + "/data/standins/" + name + ".jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  bool HasObject(const char* name) const { return engine->FindObject(name, true) != nullptr; }

  TempDirectory dir;
  std::unique_ptr<engine::Engine> engine;
};

}  // namespace rampline::sdk::startup
