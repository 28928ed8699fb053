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

namespace rampline::game::uitest {
namespace {

struct ScreenBox {
  engine::Vec2 lo, hi;
  bool Contains(engine::Vec2 p) const {
    return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y;
  }
};

// Where a centred label's glyphs sit on screen (its laid-out size around its centre).
ScreenBox InkOf(engine::SceneObject& o) {
  const auto c = o.GetComponent<engine::ui::RectTransform>()->GetScreenCorners();
  auto* text = o.GetComponent<engine::ui::Text>();
  const engine::ui::TextLayout& layout = text->CurrentLayout();
  const engine::Vec2 centre = (c[0] + c[2]) * 0.5f;
  const float scale = (c[2].x - c[0].x) / o.GetComponent<engine::ui::RectTransform>()->width();
  const engine::Vec2 half(layout.width * scale * 0.5f, layout.height * scale * 0.5f);
  return {centre - half, centre + half};
}

// Over its whole swing the needle stays off every multiplier label (at both screen
// shapes), and the multiplied sum sits on a backing of its own that covers it.
TEST_F(UiTest, NeedleNeverCoversALabelAndTheSumHasItsBacking) {
  for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1280, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    MakeEngine();
    engine->screen().width = w;
    engine->screen().height = h;
    LoadUi();
    ui->ShowEndScreen(0, false, 1234, 0, 0, 1, 9);
    Frame();
    EndScreenAdBonusScript* dial = ui->endBonus.get();
    dial->stop = true;
    std::vector<std::pair<std::string, ScreenBox>> labels;
    for (int m = 2; m <= 6; ++m) {
      const std::string path = "EndScreen/Licznik/Dial/X" + std::to_string(m);
      labels.emplace_back(path, InkOf(*Find(path)));
    }
    for (float angle = -dial->maxRotation; angle <= dial->maxRotation; angle += 2.f) {
      dial->SetArrowAngle(angle);
      const auto c = dial->arrow->GetScreenCorners();
      const engine::Vec2 base = (c[0] + c[3]) * 0.5f, tip = (c[1] + c[2]) * 0.5f;
      for (int i = 0; i <= 20; ++i) {
        const engine::Vec2 p = base + (tip - base) * (static_cast<float>(i) / 20.f);
        for (const auto& [path, box] : labels) {
          EXPECT_FALSE(box.Contains(p)) << "at " << angle << " the needle covers " << path;
        }
      }
    }
    const ScreenBox sum = InkOf(*Find("EndScreen/Licznik/Multiplied"));
    const auto back = Find("EndScreen/Licznik/MultipliedBack")
                          ->GetComponent<engine::ui::RectTransform>()
                          ->GetScreenCorners();
    EXPECT_LE(back[0].x, sum.lo.x);
    EXPECT_LE(back[0].y, sum.lo.y);
    EXPECT_GE(back[2].x, sum.hi.x);
    EXPECT_GE(back[2].y, sum.hi.y);
    EXPECT_GE(Find("EndScreen/Licznik/MultipliedBack")->GetComponent<engine::ui::Image>()->color.a,
              0.85f);
  }
}

}  // namespace
}  // namespace rampline::game::uitest
