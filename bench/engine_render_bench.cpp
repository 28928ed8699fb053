// One frame of the render demo scene (sky, fog, shadowed light, ten meshes, two
// particle systems, a render-target camera and a UI canvas) at 1280x720: drawn
// offscreen with GL (Mesa's software rasteriser when there is no GPU), and the
// peer, the same frame with the null renderer, so the GL cost is the difference.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/render/RenderTypes.h"
#ifdef RAMPLINE_RENDER_DRAWS_UI
#include "engine/ui/Ui.h"
#endif
#ifdef RAMPLINE_RENDER_BENCH_AUDIO
#include "engine/audio/Audio.h"
#endif
#include "support/Ratios.h"

namespace {

using rampline::engine::Engine;
using rampline::engine::EngineConfig;
using rampline::engine::render::InstallRenderer;
using rampline::engine::render::Renderer;
using rampline::engine::render::RendererMode;

void DemoFrame(benchmark::State& state, RendererMode mode) {
  rampline::engine::EngineLog::SetEchoInfo(false);
#ifdef RAMPLINE_RENDER_DRAWS_UI
  rampline::engine::ui::RegisterUiTypes();
#endif
  rampline::engine::render::RegisterRenderTypes();
#ifdef RAMPLINE_RENDER_BENCH_AUDIO
  rampline::engine::audio::RegisterAudioTypes();
#endif
  EngineConfig config;
  config.contentRoot = RAMPLINE_CONTENT_DIR;
  auto engine = std::make_unique<Engine>(std::move(config));
  Renderer* renderer = InstallRenderer(*engine, mode, 1280, 720);
#ifdef RAMPLINE_RENDER_BENCH_AUDIO
  rampline::engine::audio::InstallAudio(*engine, /*silent=*/true);
#endif
#ifdef RAMPLINE_RENDER_DRAWS_UI
  rampline::engine::ui::InstallUi(*engine);
#endif
  if (renderer->mode() != mode || !engine->LoadSceneNow("Demo")) {
    state.SkipWithError("renderer or demo scene not available");
    return;
  }
  for (int i = 0; i < 30; ++i) engine->RunFrame(1.0 / 60.0);  // warm caches, fill particles
  renderer->WaitIdle();
  for (auto _ : state) {
    engine->RunFrame(1.0 / 60.0);
    renderer->WaitIdle();  // count the drawing, not just handing it over
  }
  state.counters["meshes"] = renderer->lastFrameStats().meshesDrawn;
  state.counters["particles"] = renderer->lastFrameStats().particlesDrawn;
  state.counters["drawCalls"] = renderer->lastFrameStats().drawCalls;
}

void BM_DemoFrameOffscreenGl(benchmark::State& state) { DemoFrame(state, RendererMode::Offscreen); }
void BM_DemoFrameNullRenderer(benchmark::State& state) { DemoFrame(state, RendererMode::Null); }

BENCHMARK(BM_DemoFrameOffscreenGl)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DemoFrameNullRenderer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

RAMPLINE_BENCH_RATIO("demo frame drawn offscreen 1280x720", "BM_DemoFrameOffscreenGl",
                     "BM_DemoFrameNullRenderer");

}  // namespace
