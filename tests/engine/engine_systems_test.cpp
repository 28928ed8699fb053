// Systems added while the engine walks its system list (a game helper made lazily
// from a frame callback or a system's own pass) are kept and run, and the walk
// never reads a moved list; the decoration random stream stays apart from the
// gameplay one.
#include <gtest/gtest.h>

#include <vector>

#include "engine_test_support.h"

namespace rampline::engine::testing {
namespace {

struct Counts {
  int polls = 0, lateFrames = 0, renders = 0;
};

class CountingSystem final : public EngineSystem {
 public:
  explicit CountingSystem(Counts& c) : counts_(c) {}
  void PollEvents(Engine&) override { ++counts_.polls; }
  void LateFrame(Engine&) override { ++counts_.lateFrames; }
  void Render(Engine&) override { ++counts_.renders; }

 private:
  Counts& counts_;
};

// Adds `perPass` new systems from each pass it is called in, enough to make the
// system list grow its storage several times over.
class SpawningSystem final : public EngineSystem {
 public:
  SpawningSystem(Counts& c, int perPass) : counts_(c), perPass_(perPass) {}
  void PollEvents(Engine& engine) override { Spawn(engine); }
  void LateFrame(Engine& engine) override { Spawn(engine); }

 private:
  void Spawn(Engine& engine) {
    for (int i = 0; i < perPass_; ++i) engine.AddSystem(std::make_unique<CountingSystem>(counts_));
  }
  Counts& counts_;
  int perPass_;
};

TEST(EngineSystems, SystemsAddedDuringAPassAreKeptAndRun) {
  ScratchContent content;
  auto engine = MakeEngine(content.root());
  Counts counts;
  engine->AddSystem(std::make_unique<SpawningSystem>(counts, 9));
  engine->RunFrame(1.0 / 60.0);
  // Nine made in the poll pass run in that pass already; nine more made in the late
  // pass join the first nine there and in render.
  EXPECT_EQ(counts.polls, 9);
  EXPECT_EQ(counts.lateFrames, 18);
  EXPECT_EQ(counts.renders, 18);
  engine->RunFrame(1.0 / 60.0);
  EXPECT_EQ(counts.polls, 9 + 27);
}

TEST(EngineSystems, DecorationDrawsLeaveGameplayDrawsAlone) {
  ScratchContent content;
  auto plain = MakeEngine(content.root());
  auto decorated = MakeEngine(content.root());
  std::vector<float> a, b;
  for (int i = 0; i < 8; ++i) {
    a.push_back(plain->random().Value());
    decorated->decorationRandom().Value();  // a scene with a flickering sign in it
    b.push_back(decorated->random().Value());
  }
  EXPECT_EQ(a, b);
  // The streams differ, so decoration is not a copy of the gameplay sequence.
  auto fresh = MakeEngine(content.root());
  EXPECT_NE(fresh->decorationRandom().Value(), fresh->random().Value());
}

}  // namespace
}  // namespace rampline::engine::testing
