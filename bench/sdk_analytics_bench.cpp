// The impression log and the analytics record line. One Track with the pending list at its
// cap (500 records, every one stored again) against the peer a plain implementation would
// be: serialising the whole list with nlohmann-json; and one analytics event written by the
// stand-in as a JSON line (kept open, buffered, flushed once a frame) against a bare
// buffered fprintf of the same line.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Engine.h"
#include "platform/AnalyticsStandin.h"
#include "platform/StandinSettings.h"
#include "sdk/AdImpressionTracker.h"
#include "sdk/FirebaseBinding.h"
#include "support/Ratios.h"
#include "support/UniqueTempDir.h"

namespace {

using rampline::sdk::AdImpressionTracker;

nlohmann::ordered_json Impression(int i) {
  return {{"auction_id", "a-" + std::to_string(i)},
          {"ad_unit", "interstitial"},
          {"country", "DE"},
          {"ab", "A"},
          {"segment_name", "nonpaying"},
          {"placement", "DefaultInterstitial"},
          {"ad_network", "test"},
          {"instance_name", "Bidding"},
          {"revenue", 0.0123},
          {"precision", "BID"}};
}

void BM_TrackAtTheCap(benchmark::State& state) {
  rampline::engine::Engine engine{rampline::engine::EngineConfig{}};
  auto* tracker = engine.CreateObject("AdImpressionTracker")->AddComponent<AdImpressionTracker>();
  tracker->SetHost({});  // no server: every record stays, so the list sits at its cap
  tracker->Initialize();
  for (int i = 0; i < 500; ++i) tracker->Track(Impression(i), "ironSource", 0.0123);
  int i = 500;
  for (auto _ : state) tracker->Track(Impression(i++), "ironSource", 0.0123);
  state.counters["pending"] = static_cast<double>(tracker->impressionList.size());
}
BENCHMARK(BM_TrackAtTheCap);

void BM_Peer_DumpWholeList(benchmark::State& state) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int i = 0; i < 500; ++i) list.push_back(Impression(i));
  for (auto _ : state) {
    std::string text = list.dump();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_Peer_DumpWholeList);

constexpr int kLinesPerFrame = 10;

void BM_EventLine(benchmark::State& state) {
  rampline::testing::UniqueTempDir dir("rampline-bench-events");
  rampline::platform::StandinOptions options;
  options.dataDir = dir.path();
  rampline::platform::StandinSettings::Set(options, nlohmann::json::object());
  rampline::platform::AnalyticsStandin::Install();
  int lines = 0;
  for (auto _ : state) {
    rampline::sdk::FirebaseBinding::LogEvent("level_end", {{"stage_id", "4"},
                                                           {"level_id", "7"},
                                                           {"attempt", "2"},
                                                           {"busses", "3"},
                                                           {"result", "win"}});
    // A busy frame's worth of lines, then the frame's end writes them out.
    if (++lines % kLinesPerFrame == 0) rampline::platform::StandinSettings::FlushRecords();
  }
  rampline::platform::StandinSettings::Set({}, nlohmann::json::object());
}
BENCHMARK(BM_EventLine);

void BM_Peer_FprintfLine(benchmark::State& state) {
  rampline::testing::UniqueTempDir dir("rampline-bench-fprintf");
  FILE* file = std::fopen((dir.path() / "events.jsonl").c_str(), "a");
  int lines = 0;
  for (auto _ : state) {
    std::fprintf(file,
                 "{\"event\":\"level_end\",\"parameters\":{\"stage_id\":\"4\",\"level_id\":\"7\","
                 "\"attempt\":\"2\",\"busses\":\"3\",\"result\":\"win\"}}\n");
    if (++lines % kLinesPerFrame == 0) std::fflush(file);
  }
  std::fclose(file);
}
BENCHMARK(BM_Peer_FprintfLine);

RAMPLINE_BENCH_RATIO("impression track at the cap (upload list stored)", "BM_TrackAtTheCap",
                     "BM_Peer_DumpWholeList");
RAMPLINE_BENCH_RATIO("analytics event line", "BM_EventLine", "BM_Peer_FprintfLine");

}  // namespace
