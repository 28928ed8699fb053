// Temporary balance probe (removed before hand-off).
#include <gtest/gtest.h>
#include <cstdio>
#include "course_world.h"
#include "engine/physics/Rigidbody.h"

namespace rampline::game::testing {
// Does nothing unless PROBE holds a stage number, then plays that stage once per chosen level and
// prints figures to be read, asserting only that the stage loaded. Each pass builds a new
// CourseWorld with tires and power at the same level, holds the input and steps frames until the
// end screen or a frame limit. PROBE_TRACE swaps the AIR figure for periodic state lines; either
// way a PROBE summary and the world's errors follow.
TEST(ZZProbe, Distances) {
  const char* env = getenv("PROBE");
  if (!env) GTEST_SKIP();
  int stage = atoi(env);
  const int idx = Constants::SceneIndex(stage);
  const int u = Constants::GameValues::UpgradesToWin[static_cast<size_t>(idx)];
  std::vector<int> levels;
  // With u = 10 the default runs are 0, 5 and 10; u = 1 gives 0, 0 and 1, as the halving rounds
  // down.
  if (const char* l = getenv("PROBE_LEVELS")) { levels = {atoi(l)}; } else { levels = {0, u / 2, u}; }
  for (int L : levels) {
    CourseWorld w({{"TiresLevel", L}, {"PowerLevel", L}}, 11, getenv("PROBE_CONTENT") ? getenv("PROBE_CONTENT") : RAMPLINE_CONTENT_DIR);
    auto* gc = w.Load(stage);
    ASSERT_TRUE(gc);
    if (getenv("PROBE_TRACE")) {
      gc->StartLevel(); w.Hold(true);
      for (int i = 0; i < 60*30 && !gc->_endScreen; ++i) { w.Frame();
        if (gc->Phase() == "newCarScreen") { gc->AddFreeUpgrades(); gc->ShowEndScreen(); }
        // Every fifteenth frame, so i = 45 prints t=0.75.
        if (i % 15 == 0) { auto p = gc->_car->transform().position(); auto* rb = gc->_car->GetComponent<engine::physics::Rigidbody>();
          auto v = rb ? rb->velocity() : engine::Vec3(0); auto f = gc->_car->transform().forward();
          std::printf("T t=%.2f L=%d pos=(%.1f,%.1f,%.1f) v=(%.1f,%.1f,%.1f) fwd=(%.2f,%.2f,%.2f) score=%.1f\n", i/60.0, L, p.x,p.y,p.z,v.x,v.y,v.z,f.x,f.y,f.z, gc->_score); } }
      w.Hold(false);
    } else {
      gc->StartLevel(); w.Hold(true);
      float air = 0.f, start = gc->_startPosition;
      for (int i = 0; i < 60*45 && !gc->_endScreen; ++i) { w.Frame();
        if (gc->Phase() == "newCarScreen") { gc->AddFreeUpgrades(); gc->ShowEndScreen(); }
        auto q = gc->_car->transform().position();
        // Without PROBE_VERT, only frames above 2.6 count and forward is towards smaller z: start
        // 100 and z 60 give 40.
        if (getenv("PROBE_VERT")) { if (q.y > air) air = q.y; }
        else if (q.y > 2.6f && q.z < start) air = std::max(air, start - q.z);
      }
      w.Hold(false);
      std::printf("AIR stage=%d L=%d air=%.1f\n", stage, L, air);
    }
    auto p = gc->_car ? gc->_car->transform().position() : engine::Vec3(0);
    std::printf("PROBE stage=%d scene=%s L=%d score=%.1f levelUp=%d end=%d obst=%d coins=%d car=(%.1f,%.1f,%.1f) top=%s\n", stage,
                Constants::GetSceneName(stage).c_str(), L, gc->_score, gc->_levelUp, gc->_endScreen,
                gc->_obstaclesPassed, gc->_coinsCollected, p.x, p.y, p.z, gc->Phase().c_str());
    for (auto& e : w.errors) std::printf("ERR %s\n", e.c_str());
  }
}
}  // namespace rampline::game::testing
