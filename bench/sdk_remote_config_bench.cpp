// The SDK's configuration look-up: Tovik::GetParameter over 200 keys (half remote, half
// only in the local property list, values short enough to need no allocation) against
// a plain std::unordered_map look-up of the same keys, in the same run. Prints the
// ratio ours/peer after the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "sdk/FirebaseRemoteConfig.h"
#include "sdk/Tovik.h"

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

struct World {
  World() {
    // A random suffix gives runs at the same time separate folders.
    std::random_device random;
    dir = std::filesystem::temp_directory_path() / ("rampline-bench-rc-" + std::to_string(random()));
    std::filesystem::create_directories(dir / "Android");
    std::string list = R"(<?xml version="1.0"?><plist version="1.0"><dict>)";
    for (int i = kKeys / 2; i < kKeys; ++i) {
      list += "<key>" + Key(i) + "</key><string>" + Value(i) + "</string>";
    }
    // The temporary stream closes at the end of this statement, so the list is complete on disk
    // before Tovik starts.
    std::ofstream(dir / "Android" / "AndroidConfiguration.plist") << list << "</dict></plist>";
    rampline::engine::EngineConfig config;
    config.contentRoot = dir;
    engine = std::make_unique<rampline::engine::Engine>(std::move(config));
    Tovik::StartTovik();  // without a consent service start-up stops after the list is read
    auto* remote = Tovik::Instance()->AddChild<FirebaseRemoteConfig>("FirebaseRemoteConfig");
    std::string json = "{";
    // The comma goes before every entry but the first: i = 1 appends ,"PARAMETER_1":"v7".
    for (int i = 0; i < kKeys / 2; ++i) json += (i ? ",\"" : "\"") + Key(i) + "\":\"" + Value(i) + "\"";
    remote->ConfigJsonReceiver(json + "}");
    for (int i = 0; i < kKeys; ++i) {
      keys.push_back(Key(i));
      peer[Key(i)] = Value(i);
    }
  }
  ~World() {
    // Members are destroyed only after this body, so without the reset the engine would outlive
    // its content folder.
    engine.reset();
    std::error_code error;
    // The error_code overload reports a failure instead of throwing, which in a destructor would
    // end the program.
    std::filesystem::remove_all(dir, error);
  }
  std::filesystem::path dir;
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

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    auto ours = times_.find("GetParameter/200 keys/ours");
    auto peer = times_.find("GetParameter/200 keys/unordered_map");
    if (ours == times_.end() || peer == times_.end() || peer->second <= 0) return;
    // Ours over the peer, so below 1 means ours is faster: 300 against 200 prints 1.50.
    std::printf("ratio GetParameter (200 keys): ours/unordered_map = %.2f\n", ours->second / peer->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  rampline::engine::EngineLog::SetEchoInfo(false);
  benchmark::RegisterBenchmark("GetParameter/200 keys/ours", GetParameterOurs);
  benchmark::RegisterBenchmark("GetParameter/200 keys/unordered_map", UnorderedMapPeer);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
