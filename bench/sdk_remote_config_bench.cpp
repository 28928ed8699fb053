// The SDK's configuration look-up: Tovik::GetParameter over 200 keys (half remote, half
// only in the local property list, values short enough to need no allocation) against
// a plain std::unordered_map look-up of the same keys, in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/Core.h"
#include "framework/core/ThreadUtility.h"
#include "platform/StandinSettings.h"
#include "platform/Standins.h"
#include "privacy/ConsentService.h"
#include "privacy/PrivacyTypes.h"
#include "sdk/FirebaseRemoteConfig.h"
#include "sdk/Tovik.h"
#include "support/Ratios.h"
#include "support/UniqueTempDir.h"

namespace {

using rampline::sdk::FirebaseRemoteConfig;
using rampline::sdk::Tovik;

// Compares two ways of reading the same 200 parameters, with one shared World as the fixture. Its
// constructor writes the local list to a temporary folder, starts the engine and Tovik on it,
// feeds in the remote half as JSON and fills the peer map with the same pairs. Each benchmark
// iteration walks all the keys and adds up the value lengths, so a reported time covers 200
// look-ups. The reporter keeps the times by name for the ratio printed at the end.
constexpr int kKeys = 200;

std::string Key(int i) { return "PARAMETER_" + std::to_string(i); }
// The longest value is "v1393", for i = 199.
std::string Value(int i) { return "v" + std::to_string(i * 7); }

// The SDK started as the game starts it: the framework with the consent service, the
// stand-ins in a scratch data folder, analytics consent already stored, so that
// start-up runs to its end and creates the remote configuration itself; then one JSON
// fetch result fills the remote half of the keys.
struct World {
  World() {
    rampline::engine::EngineLog::SetEchoInfo(false);
    Tovik::ResetForNewEngine();
    const std::filesystem::path dir = scratch.path();
    std::filesystem::create_directories(dir / "content" / "Android");
    std::string list = R"(<?xml version="1.0"?><plist version="1.0"><dict>)";
    for (int i = kKeys / 2; i < kKeys; ++i) {
      list += "<key>" + Key(i) + "</key><string>" + Value(i) + "</string>";
    }
    std::ofstream(dir / "content" / "Android" / "AndroidConfiguration.plist")
        << list << "</dict></plist>";
    rampline::engine::EngineConfig config;
    config.contentRoot = dir / "content";
    config.prefs = rampline::engine::MakeMemoryPreferenceStore();
    engine = std::make_unique<rampline::engine::Engine>(std::move(config));
    engine->prefs().SetInt("consent_status_Analytics", 1);
    engine->prefs().SetInt("consent_status_PrivacyPolicy", 1);
    rampline::platform::StandinOptions options;
    options.dataDir = dir / "data";
    options.headless = true;
    rampline::platform::InstallStandins(*engine, options);
    rampline::platform::StandinSettings::Set(options, nlohmann::json::object());
    std::ofstream(dir / "config.json") << R"({"diagnostics": {"throwExceptions": "false"},
        "consent": {"consentStatusDataTypeName": "Talvane.Consent.PreferencesConsentStatusData"}})";
    Talvane::Consent::RegisterPrivacyTypes();
    Talvane::ConfigTools::Reset();
    Talvane::CoreEnvironment environment;
    environment.preferences = &engine->prefs();
    environment.paths.persistentDataPath = (dir / "data").string();
    environment.shippedConfigPath = (dir / "config.json").string();
    Talvane::Core::SetServiceTypes(
        std::vector<std::string>{Talvane::TypeName<Talvane::Consent::ConsentService>()});
    Talvane::Core::Initialize(environment);
    Tovik::StartTovik();
    for (int i = 0; i < 10; ++i) {
      engine->RunFrame(1.0 / 60.0);
      Talvane::Utility::ThreadUtility::InvokeAwaitingCallbacks();
    }
    auto* remote = FirebaseRemoteConfig::Instance();
    if (!remote) return;  // start-up did not get as far: the benchmark says so
    std::string json = "{";
    for (int i = 0; i < kKeys / 2; ++i)
      json += (i ? ",\"" : "\"") + Key(i) + "\":\"" + Value(i) + "\"";
    remote->ConfigJsonReceiver(json + "}");
    for (int i = 0; i < kKeys; ++i) {
      keys.push_back(Key(i));
      peer[Key(i)] = Value(i);
    }
  }
  ~World() {
    Talvane::Core::ShutDown(true);
    Talvane::Core::SetServiceTypes(std::nullopt);
    Talvane::ConfigTools::Reset();
    Talvane::ConfigTools::SetPreferenceStore(nullptr);
    engine.reset();
    Tovik::ResetForNewEngine();
  }
  // Whether every key answers with its value, remote and local halves alike.
  bool Answers() const {
    for (int i = 0; i < kKeys; ++i) {
      if (Tovik::GetParameter(Key(i)) != Value(i)) return false;
    }
    return !keys.empty();
  }
  rampline::testing::UniqueTempDir scratch{"rampline-bench-rc"};
  std::unique_ptr<rampline::engine::Engine> engine;
  std::vector<std::string> keys;
  std::unordered_map<std::string, std::string> peer;
};

World& TheWorld() {
  static World world;
  return world;
}

void GetParameterOurs(benchmark::State& state) {
  World& world = TheWorld();
  if (!world.Answers()) {
    state.SkipWithError("the SDK did not start, or its parameters do not answer");
    return;
  }
  std::size_t total = 0;
  for (auto _ : state) {
    for (const std::string& key : world.keys) total += Tovik::GetParameter(key).size();
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void UnorderedMapPeer(benchmark::State& state) {
  World& world = TheWorld();
  std::size_t total = 0;
  for (auto _ : state) {
    for (const std::string& key : world.keys) {
      auto it = world.peer.find(key);
      // Copies the value, so the peer's time includes making a string.
      total += it == world.peer.end() ? 0 : std::string(it->second).size();
    }
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * kKeys);
}

BENCHMARK(GetParameterOurs)->Name("GetParameter/200 keys/ours");
BENCHMARK(UnorderedMapPeer)->Name("GetParameter/200 keys/unordered_map");
RAMPLINE_BENCH_RATIO("GetParameter, 200 keys", "GetParameter/200 keys/ours",
                     "GetParameter/200 keys/unordered_map");

}  // namespace
