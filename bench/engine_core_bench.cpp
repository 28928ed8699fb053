// Engine core hot paths: one frame of many components, and copying a template.
// Peers in the same run: a plain loop of virtual calls over the same objects
// (the cost floor of a frame), and building the same tree by hand in code.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "support/Ratios.h"
#include "support/UniqueTempDir.h"

namespace {

using namespace rampline::engine;

class Spinner : public Component {
 public:
  float angle = 0.f;
  float speed = 90.f;
  void OnFrame() override { angle += speed * engine().time().deltaTime(); }
};

// A content folder of this run's own (benchmarks of several builds may run at once).
const std::filesystem::path& BenchRoot() {
  static const rampline::testing::UniqueTempDir root("rampline-bench-content");
  return root.path();
}

std::unique_ptr<Engine> MakeEngine(const std::filesystem::path& root) {
  ComponentRegistry::Global().Register<Spinner>("Spinner").Field("speed", &Spinner::speed);
  EngineConfig config;
  config.contentRoot = root;
  return std::make_unique<Engine>(std::move(config));
}

void BM_FrameWith1000Components(benchmark::State& state) {
  auto engine = MakeEngine(BenchRoot());
  for (int i = 0; i < 1000; ++i) engine->CreateObject("S")->AddComponent<Spinner>();
  engine->RunFrame(1.0 / 60.0);
  for (auto _ : state) engine->RunFrame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameWith1000Components);

// Peer: the bare virtual calls a frame cannot avoid.
void BM_Peer_VirtualLoop1000(benchmark::State& state) {
  auto engine = MakeEngine(BenchRoot());
  std::vector<Component*> all;
  for (int i = 0; i < 1000; ++i) all.push_back(engine->CreateObject("S")->AddComponent<Spinner>());
  for (auto _ : state) {
    for (Component* c : all) c->OnFrame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Peer_VirtualLoop1000);

std::filesystem::path WriteTemplate() {
  const auto& root = BenchRoot();
  std::filesystem::create_directories(root / "templates");
  nlohmann::json children = nlohmann::json::array();
  for (int i = 0; i < 49; ++i) {
    children.push_back({{"name", "Part" + std::to_string(i)},
                        {"position", {i, 0, 0}},
                        {"components", {{{"type", "Spinner"}, {"speed", i}}}}});
  }
  nlohmann::json tree = {{"name", "Fifty"}, {"children", children}};
  std::ofstream(root / "templates" / "Fifty.json") << tree.dump();
  return root;
}

void BM_Instantiate50ObjectTemplate(benchmark::State& state) {
  auto engine = MakeEngine(WriteTemplate());
  TemplateRef fifty = engine->assets().Load<Template>("templates/Fifty");
  for (auto _ : state) {
    SceneObject* copy = engine->Instantiate(*fifty, kVec3Zero, kQuatIdentity);
    engine->Destroy(copy);
    state.PauseTiming();
    engine->RunFrame(0.0);  // frees the copy
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Instantiate50ObjectTemplate);

// Peer: the same 50 objects made in code, without reading any description.
void BM_Peer_Build50ObjectsInCode(benchmark::State& state) {
  auto engine = MakeEngine(BenchRoot());
  for (auto _ : state) {
    SceneObject* root = engine->CreateObject("Fifty");
    for (int i = 0; i < 49; ++i) {
      SceneObject* part = engine->CreateObject("Part" + std::to_string(i), root);
      part->transform().SetLocalPosition({static_cast<float>(i), 0.f, 0.f});
      part->AddComponent<Spinner>()->speed = static_cast<float>(i);
    }
    engine->Destroy(root);
    state.PauseTiming();
    engine->RunFrame(0.0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Peer_Build50ObjectsInCode);

RAMPLINE_BENCH_RATIO("frame of 1000 components", "BM_FrameWith1000Components",
                     "BM_Peer_VirtualLoop1000");
RAMPLINE_BENCH_RATIO("instantiate a 50-object template", "BM_Instantiate50ObjectTemplate",
                     "BM_Peer_Build50ObjectsInCode");

}  // namespace
