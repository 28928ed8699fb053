// The end screen's swinging multiplier arrow.
#include <set>

#include "game/constants/SoundSource.h"
#include "game/ui/EndScreenAdBonusScript.h"
#include "ui_test_support.h"

namespace rampline::game::uitest {
namespace {

TEST_F(UiTest, MultiplierByArrowAngleAtTheBorders) {
  MakeEngine();
  LoadUi();
  ui->ShowEndScreen(0, false, 10, 0, 0, 1, 9);
  Frame();
  EndScreenAdBonusScript* dial = ui->endBonus.get();
  dial->stop = true;
  const std::pair<float, int> cases[] = {
      {137.f, 2},  {37.01f, 2}, {37.f, 3},    {0.f, 3},    {-34.f, 4},  {-33.99f, 3}, {-78.f, 5},
      {-77.9f, 4}, {-110.f, 6}, {-109.9f, 5}, {-137.f, 6}, {-180.f, 6}, {179.f, 2}};
  for (const auto& [angle, multiplier] : cases) {
    dial->SetArrowAngle(angle);
    EXPECT_EQ(dial->GetMultiplier(), multiplier) << angle;
    EXPECT_EQ(EndScreenAdBonusScript::MultiplierForAngle(angle), multiplier) << angle;
  }
  // Angles of 180 or more read as their negative counterpart.
  dial->SetArrowAngle(200.f);
  EXPECT_NEAR(dial->ArrowAngle(), -160.f, 1e-3f);
  EXPECT_EQ(dial->GetRewardMultiplier(), 6);
}

// Counts the tick sounds made so far (each is a new sound object named after the clip).
struct TickCounter {
  std::vector<engine::Handle<engine::SceneObject>> seen;
  int count = 0;
  void Poll(engine::Engine& e) {
    for (SoundSource* s : e.FindObjectsOfType<SoundSource>(true)) {
      engine::SceneObject* o = &s->sceneObject();
      if (o->name() != "tick.wav") continue;
      bool known = false;
      for (const auto& h : seen) known = known || h.get() == o;
      if (!known) {
        seen.emplace_back(o);
        ++count;
      }
    }
  }
};

TEST_F(UiTest, ArrowSweepsBetweenTheLimitsAndTicksOncePerChange) {
  for (int sound : {1, 0}) {
    SCOPED_TRACE(sound);
    MakeEngine({{"Sound", sound}});
    LoadUi();
    ui->ShowEndScreen(0, false, 40, 10, 0, 1, 9);
    EndScreenAdBonusScript* dial = ui->endBonus.get();
    // The dial's first frame puts the arrow at the left limit and takes the first step.
    Frame();
    EXPECT_NEAR(dial->ArrowAngle(), 137.f - 720.f / 60.f, 1e-3f);
    TickCounter ticks;
    int changes = 0, last = dial->GetMultiplier();
    float lowest = 0.f, highest = 0.f;
    // Two sweeps at 60 frames per second (a sweep takes 274/720 s, under 23 frames).
    for (int i = 0; i < 48; ++i) {
      Frame();
      const float z = dial->ArrowAngle();
      lowest = std::min(lowest, z);
      highest = std::max(highest, z);
      const int m = dial->GetMultiplier();
      changes += m != last ? 1 : 0;
      last = m;
      EXPECT_EQ(TextOf("EndScreen/Licznik/Multiplied"),
                std::to_string(m * 50) + "<sprite index=0>");
      ticks.Poll(*engine);
    }
    EXPECT_FLOAT_EQ(lowest, -137.f);
    EXPECT_FLOAT_EQ(highest, 137.f);
    EXPECT_EQ(changes, 8);  // down through the four borders and back up through them
    EXPECT_EQ(ticks.count, sound == 1 ? changes : 0);
  }
}

}  // namespace
}  // namespace rampline::game::uitest
