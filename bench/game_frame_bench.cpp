// One frame of a real level with its UI, headless (null renderer): the number that
// must stay far below a phone's 16 ms. Peers in the same run: the same scene frozen
// behind its main menu, where no physics step runs and no car moves; and one bare
// Bullet step of the same course with the car's wheel rays, the floor under what
// the engine adds (a running frame should cost at most twice that).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "GameAssembly.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Renderer.h"
#include "game/level/GameControllerScript.h"
#include "support/Ratios.h"

namespace {

// Every allocation through operator new, so that a frame's count can be reported
// (the standard operator delete frees what malloc gave).
std::atomic<long> gAllocations{0};

}  // namespace

// Out of line, so the compiler never pairs the malloc inside with a sized delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

namespace {

using namespace rampline;

std::unique_ptr<engine::Engine> LoadLevel(const char* scene,
                                          cli::Presentation presentation = cli::Presentation::Null,
                                          int width = 1280, int height = 720) {
  cli::RegisterAllTypes();
  engine::EngineLog::SetEchoInfo(false);
  engine::EngineConfig config;
  config.contentRoot = RAMPLINE_CONTENT_DIR;
  config.prefs = engine::MakeMemoryPreferenceStore();
  auto e = std::make_unique<engine::Engine>(std::move(config));
  e->screen().width = width;
  e->screen().height = height;
  if (cli::InstallSystems(*e, presentation, width, height) != presentation) return nullptr;
  e->LoadSceneNow(scene);
  for (int i = 0; i < 10; ++i) e->RunFrame(1.0 / 60.0);
  return e;
}

void HoldTouch(engine::Engine& e) {
  e.input().InjectPointer({640.f, 200.f});
  e.input().InjectTouch(1, engine::TouchPhase::Began, {640.f, 200.f});
}

constexpr const char* kCourse = "Miasteczko-przyciete";

// The level started with the throttle held, driven `frames` frames in.
std::unique_ptr<engine::Engine> DrivingLevel(int frames,
                                             cli::Presentation presentation = cli::Presentation::Null,
                                             int width = 1280, int height = 720) {
  auto e = LoadLevel(kCourse, presentation, width, height);
  if (!e) return nullptr;
  auto* level = e->FindObjectOfType<game::GameControllerScript>();
  if (!level) return nullptr;
  level->StartLevel();
  HoldTouch(*e);
  for (int i = 0; i < frames; ++i) e->RunFrame(1.0 / 60.0);
  return e;
}

void BM_LevelFrameRunning(benchmark::State& state) {
  auto e = DrivingLevel(0);
  if (!e) {
    state.SkipWithError("no level controller in the scene");
    return;
  }
  int frames = 0;
  long allocations = 0;
  for (auto _ : state) {
    const long before = gAllocations.load(std::memory_order_relaxed);
    e->RunFrame(1.0 / 60.0);
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
    // A run lasts a few hundred frames; start again when it ends so every frame drives.
    if (++frames % 600 == 0) {
      state.PauseTiming();
      e = DrivingLevel(0);
      state.ResumeTiming();
    }
  }
  state.counters["allocs/frame"] = static_cast<double>(allocations) / std::max(frames, 1);
}
BENCHMARK(BM_LevelFrameRunning)->Unit(benchmark::kMicrosecond);

// Bullet alone: the world the level built, stepped by 0.02 s, and one closest-hit
// ray per wheel down its suspension, as the wheels cast them.
void BM_Peer_BareBulletStepWithWheelRays(benchmark::State& state) {
  constexpr float kStep = 0.02f;
  std::unique_ptr<engine::Engine> e;
  btDiscreteDynamicsWorld* world = nullptr;
  std::vector<engine::physics::WheelCollider*> wheels;
  auto start = [&] {
    e = DrivingLevel(60);  // the car rolling on the course
    auto* physics = e ? engine::physics::PhysicsWorld::Get(*e) : nullptr;
    world = physics ? &physics->bulletWorld() : nullptr;
    wheels = e ? e->FindObjectsOfType<engine::physics::WheelCollider>() : decltype(wheels){};
  };
  start();
  if (!world) {
    state.SkipWithError("no physics world in the level");
    return;
  }
  int steps = 0;
  for (auto _ : state) {
    world->stepSimulation(kStep, 0, kStep);
    for (const engine::physics::WheelCollider* w : wheels) {
      const engine::Transform& t = w->transform();
      const engine::Vec3 up = t.up();
      const engine::Vec3 top = t.TransformPoint(w->center) + up * w->radius;
      const engine::Vec3 bottom = top - up * (w->suspensionDistance + 2.f * w->radius);
      const btVector3 from(top.x, top.y, top.z), to(bottom.x, bottom.y, bottom.z);
      btCollisionWorld::ClosestRayResultCallback hit(from, to);
      world->rayTest(from, to, hit);
      benchmark::DoNotOptimize(hit.m_closestHitFraction);
    }
    // As for the running frame: a fresh course now and then, so the car stays on it.
    if (++steps % 500 == 0) {
      state.PauseTiming();
      start();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_Peer_BareBulletStepWithWheelRays)->Unit(benchmark::kMicrosecond);

// The same running frame drawn with GL at 1280x720 offscreen (Mesa's software
// rasteriser without a GPU; LP_NUM_THREADS=1 for the one-core figure). Its peer is
// the running frame above, with the null renderer, in the same run.
void BM_LevelFrameOffscreenGl(benchmark::State& state) {
  auto e = DrivingLevel(60, cli::Presentation::Offscreen);
  auto* renderer = e ? engine::render::Renderer::Of(*e) : nullptr;
  if (!renderer) {
    state.SkipWithError("no offscreen GL here");
    return;
  }
  renderer->WaitIdle();
  int frames = 0;
  for (auto _ : state) {
    e->RunFrame(1.0 / 60.0);
    renderer->WaitIdle();  // count the drawing, not just handing it over
    if (++frames % 240 == 0) {
      state.PauseTiming();
      e = DrivingLevel(60, cli::Presentation::Offscreen);
      renderer = engine::render::Renderer::Of(*e);
      renderer->WaitIdle();
      state.ResumeTiming();
    }
  }
  const auto& stats = renderer->lastFrameStats();
  state.counters["meshes"] = stats.meshesDrawn;
  state.counters["culled"] = stats.meshesCulled;
  state.counters["casterCulled"] = stats.shadowCastersCulled;
  state.counters["drawCalls"] = stats.drawCalls;
  state.counters["uiBatches"] = stats.uiBatches;
}
BENCHMARK(BM_LevelFrameOffscreenGl)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The running frame on software GL at each picture quality level (0 full to 3), in
// portrait 540x960 (arg 1 = 0) and landscape 1280x720 (arg 1 = 1); the ratio lines set
// each lower level against the full picture of the same size.
void BM_LevelFrameOffscreenGlAtQuality(benchmark::State& state) {
  const auto level = static_cast<std::size_t>(state.range(0));
  const bool landscape = state.range(1) != 0;
  const int width = landscape ? 1280 : 540, height = landscape ? 720 : 960;
  auto start = [&] {
    auto e = DrivingLevel(60, cli::Presentation::Offscreen, width, height);
    if (auto* renderer = e ? engine::render::Renderer::Of(*e) : nullptr) {
      renderer->SetQualityLevel(level);
      renderer->WaitIdle();
    }
    return e;
  };
  auto e = start();
  if (!e || !engine::render::Renderer::Of(*e)) {
    state.SkipWithError("no offscreen GL here");
    return;
  }
  int frames = 0;
  for (auto _ : state) {
    e->RunFrame(1.0 / 60.0);
    engine::render::Renderer::Of(*e)->WaitIdle();
    if (++frames % 240 == 0) {
      state.PauseTiming();
      e = start();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_LevelFrameOffscreenGlAtQuality)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"quality", "landscape"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()  // the rasteriser's thread too: steadier on a busy machine
    ->UseRealTime()
    ->MinTime(1.0);

void BM_Peer_LevelFrameBehindMenu(benchmark::State& state) {
  auto e = LoadLevel("Miasteczko-przyciete");
  for (auto _ : state) e->RunFrame(1.0 / 60.0);
}
BENCHMARK(BM_Peer_LevelFrameBehindMenu)->Unit(benchmark::kMicrosecond);

RAMPLINE_BENCH_RATIO("running level frame", "BM_LevelFrameRunning",
                     "BM_Peer_BareBulletStepWithWheelRays");
RAMPLINE_BENCH_RATIO("level frame on software GL 1280x720", "BM_LevelFrameOffscreenGl",
                     "BM_LevelFrameRunning");
const bool kQualityRatios = [] {
  for (const char* size : {"0", "1"}) {
    const std::string full =
        std::string("BM_LevelFrameOffscreenGlAtQuality/quality:0/landscape:") + size;
    for (const char* level : {"1", "2", "3"}) {
      rampline::bench::DeclareRatio(
          std::string("software GL frame ") + (size[0] == '1' ? "1280x720" : "540x960") +
              " at quality " + level + " against full",
          std::string("BM_LevelFrameOffscreenGlAtQuality/quality:") + level + "/landscape:" + size,
          full);
    }
  }
  return true;
}();

}  // namespace
