// One frame of a real level with its UI, headless (null renderer): the number that
// must stay far below a phone's 16 ms. Peer in the same run: the same scene frozen
// behind its main menu, where no physics step runs and no car moves.
#include <benchmark/benchmark.h>

#include "GameAssembly.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "game/level/GameControllerScript.h"

namespace {

using namespace rampline;

std::unique_ptr<engine::Engine> LoadLevel(const char* scene) {
  cli::RegisterAllTypes();
  engine::EngineLog::SetEchoInfo(false);
  engine::EngineConfig config;
  config.contentRoot = RAMPLINE_CONTENT_DIR;
  config.prefs = engine::MakeMemoryPreferenceStore();
  auto e = std::make_unique<engine::Engine>(std::move(config));
  cli::InstallSystems(*e, cli::Presentation::Null, 1280, 720);
  e->LoadSceneNow(scene);
  for (int i = 0; i < 10; ++i) e->RunFrame(1.0 / 60.0);
  return e;
}

void HoldTouch(engine::Engine& e) {
  e.input().InjectPointer({640.f, 200.f});
  e.input().InjectTouch(1, engine::TouchPhase::Began, {640.f, 200.f});
}

void BM_LevelFrameRunning(benchmark::State& state) {
  auto e = LoadLevel("Miasteczko-przyciete");
  auto* level = e->FindObjectOfType<game::GameControllerScript>();
  if (!level) {
    state.SkipWithError("no level controller in the scene");
    return;
  }
  level->StartLevel();
  HoldTouch(*e);
  int frames = 0;
  for (auto _ : state) {
    e->RunFrame(1.0 / 60.0);
    // A run lasts a few hundred frames; start again when it ends so every frame drives.
    if (++frames % 600 == 0) {
      state.PauseTiming();
      e = LoadLevel("Miasteczko-przyciete");
      level = e->FindObjectOfType<game::GameControllerScript>();
      level->StartLevel();
      HoldTouch(*e);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_LevelFrameRunning)->Unit(benchmark::kMicrosecond);

void BM_Peer_LevelFrameBehindMenu(benchmark::State& state) {
  auto e = LoadLevel("Miasteczko-przyciete");
  for (auto _ : state) e->RunFrame(1.0 / 60.0);
}
BENCHMARK(BM_Peer_LevelFrameBehindMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
