// One frame of a course scene behind its menu with the test ad network's
// full-screen advert on top, drawn by the offscreen renderer; peer in the same run:
// the same frame without the advert. The advert's canvas must cost next to nothing.
#include <benchmark/benchmark.h>

#include "GameAssembly.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "platform/TestAdNetwork.h"
#include "support/Ratios.h"

namespace {

using namespace rampline;

std::unique_ptr<engine::Engine> LoadLevel(benchmark::State& state, bool withAdvert) {
  cli::RegisterAllTypes();
  engine::EngineLog::SetEchoInfo(false);
  engine::EngineConfig config;
  config.contentRoot = RAMPLINE_CONTENT_DIR;
  config.prefs = engine::MakeMemoryPreferenceStore();
  auto e = std::make_unique<engine::Engine>(std::move(config));
  if (cli::InstallSystems(*e, cli::Presentation::Offscreen, 720, 1280) !=
      cli::Presentation::Offscreen) {
    state.SkipWithError("no offscreen renderer on this machine");
    return nullptr;
  }
  platform::TestAdNetworkSettings settings;
  settings.autoClose = false;
  settings.interstitial.loadDelay = 0;
  settings.interstitial.duration = 1e6;  // on screen for the whole measurement
  platform::TestAdNetwork& network = platform::TestAdNetwork::Install(*e, settings);
  e->LoadSceneNow("Miasteczko-przyciete");
  network.Init("bench");
  network.LoadInterstitial();
  for (int i = 0; i < 10; ++i) e->RunFrame(1.0 / 60.0);
  if (withAdvert) {
    network.ShowInterstitial("DefaultInterstitial");
    for (int i = 0; i < 10; ++i) e->RunFrame(1.0 / 60.0);
    if (!network.onScreen()) state.SkipWithError("the advert did not come on screen");
  }
  return e;
}

void BM_LevelFrameWithTestAdvert(benchmark::State& state) {
  auto e = LoadLevel(state, true);
  if (!e) return;
  for (auto _ : state) e->RunFrame(1.0 / 60.0);
}
BENCHMARK(BM_LevelFrameWithTestAdvert)->Unit(benchmark::kMicrosecond);

void BM_Peer_LevelFrameWithoutAdvert(benchmark::State& state) {
  auto e = LoadLevel(state, false);
  if (!e) return;
  for (auto _ : state) e->RunFrame(1.0 / 60.0);
}
BENCHMARK(BM_Peer_LevelFrameWithoutAdvert)->Unit(benchmark::kMicrosecond);

RAMPLINE_BENCH_RATIO("level frame under the test advert", "BM_LevelFrameWithTestAdvert",
                     "BM_Peer_LevelFrameWithoutAdvert");

}  // namespace
