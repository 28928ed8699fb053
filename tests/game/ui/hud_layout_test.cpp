// Where the level's captions sit on screen: the steering hint (with its swinging
// hand), the boost bar and the end screen's trophy stay clear of the car, as the
// level camera frames it during the first seconds of a run on every course, and of
// the distance label.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "../variants/course_world.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"

namespace rampline::game::testing {
namespace {

using engine::Vec2;
using engine::Vec3;

// Starts inside out, with lo at the largest float and hi at the lowest, so the first point added
// sets both corners. A box that never received a point overlaps nothing.
struct Box {
  Vec2 lo{std::numeric_limits<float>::max()};
  Vec2 hi{std::numeric_limits<float>::lowest()};
  void Add(const Vec2& p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // The comparisons are strict, so boxes that merely touch do not overlap: 0..10 and 10..20 fail
  // at 10 < 10.
  bool Overlaps(const Box& o) const {
    return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
  }
  std::string Text() const {
    return "[" + std::to_string(lo.x) + ", " + std::to_string(lo.y) + " .. " +
           std::to_string(hi.x) + ", " + std::to_string(hi.y) + "]";
  }
};

Box ScreenBox(engine::Engine& engine, const std::string& path) {
  Box box;
  engine::SceneObject* o = engine.FindByPath(path);
  if (!o) return box;
  for (const Vec2& c : o->GetComponent<engine::ui::RectTransform>()->GetScreenCorners()) box.Add(c);
  return box;
}

// The car's drawn parts, projected: the corners of each part's box.
Box CarOnScreen(const engine::render::Camera& camera, engine::SceneObject& car) {
  Box box;
  std::vector<engine::SceneObject*> stack{&car};
  while (!stack.empty()) {
    engine::SceneObject* o = stack.back();
    stack.pop_back();
    // Children are pushed before the part itself is tested, so a part without a mesh does not hide
    // the ones below it.
    for (const auto& child : o->children()) stack.push_back(child.get());
    auto* filter = o->GetComponent<engine::render::MeshFilter>();
    if (!filter || !o->GetComponent<engine::render::MeshRenderer>() || !o->activeInHierarchy())
      continue;
    engine::render::MeshPtr mesh = filter->sharedMesh();
    if (!mesh) continue;
    const Vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
    // The three bits of i pick the low or high side on each axis: i = 5 gives hi.x, lo.y, hi.z.
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
      const Vec3 screen = camera.WorldToScreenPoint(o->transform().TransformPoint(corner));
      // Points at or behind the camera have no meaningful screen position and would stretch the
      // box wrongly.
      if (screen.z > 0.f) box.Add(Vec2(screen));
    }
  }
  return box;
}

TEST(HudLayout, HintBoostBarAndTrophyStayClearOfTheCarAndTheDistance) {
  // Each course gets a new world and is loaded through its even stage number, so scene 3 is stage
  // 6.
  for (int scene = 0; scene < 6; ++scene) {
    CourseWorld world;
    GameControllerScript* level = world.Load(2 * scene);
    ASSERT_NE(level, nullptr) << scene;
    engine::Engine& e = *world.engine;
    const std::string scene_name = e.activeSceneName();
    const auto* camera = level->camera->GetComponent<engine::render::Camera>();
    ASSERT_NE(camera, nullptr) << scene_name;
    level->StartLevel();
    world.Hold(true);
    // Switched on by hand so that all of them can be measured together, even those the game shows
    // at different moments.
    for (const char* path : {"LevelUI/Hud/TutorialBar", "LevelUI/Hud/TurboBar",
                             "LevelUI/Hud/Distance", "LevelUI/EndScreen"}) {
      ASSERT_NE(e.FindByPath(path), nullptr) << path;
      e.FindByPath(path)->SetActive(true);
    }
    e.FindByPath("LevelUI/EndScreen/Cup")->SetActive(true);
    auto* hand = e.FindByPath("LevelUI/Hud/TutorialBar/HandAndWheel")
                     ->GetComponent<engine::ui::RectTransform>();
    // Three seconds of the run, from the spawn point over the start ramp.
    for (int frame = 0; frame < 180; frame += 15) {
      // Runs 15 frames before each of the 12 samples, so the message "frame 0" describes the state
      // after the first 15.
      for (int i = 0; i < 15; ++i) world.Frame();
      const Box car = CarOnScreen(*camera, *level->_car);
      // An empty car box would let all the checks below pass, so the car must be in view first.
      ASSERT_LT(car.lo.x, car.hi.x) << scene_name << ": the car is not in view";
      const Box distance = ScreenBox(e, "LevelUI/Hud/Distance");
      Box hint = ScreenBox(e, "LevelUI/Hud/TutorialBar/Caption");
      // Measures the hand at both ends of its swing and joins them with the caption, so the hint
      // box covers the whole movement. The position is set after the frames have run, so nothing
      // moves it before it is measured.
      for (float swing : {-385.f, 385.f}) {
        hand->anchoredPosition.x = swing;
        const Box h = ScreenBox(e, "LevelUI/Hud/TutorialBar/HandAndWheel");
        hint.Add(h.lo);
        hint.Add(h.hi);
      }
      Box boost = ScreenBox(e, "LevelUI/Hud/TurboBar/Frame");
      const Box caption = ScreenBox(e, "LevelUI/Hud/TurboBar/Caption");
      // The joined box also covers any gap between the frame and its caption, which makes the
      // check stricter than testing the two apart.
      boost.Add(caption.lo);
      boost.Add(caption.hi);
      const Box trophy = ScreenBox(e, "LevelUI/EndScreen/Cup");
      const std::string at = scene_name + " frame " + std::to_string(frame) + " car " + car.Text();
      EXPECT_FALSE(hint.Overlaps(car)) << at << " hint " << hint.Text();
      EXPECT_FALSE(boost.Overlaps(car)) << at << " boost " << boost.Text();
      EXPECT_FALSE(trophy.Overlaps(car)) << at << " trophy " << trophy.Text();
      EXPECT_FALSE(hint.Overlaps(distance)) << at;
      EXPECT_FALSE(boost.Overlaps(distance)) << at;
      EXPECT_FALSE(trophy.Overlaps(distance))
          << at << " trophy " << trophy.Text() << " distance " << distance.Text();
      EXPECT_FALSE(hint.Overlaps(boost)) << at;
    }
    world.Hold(false);
  }
}

}  // namespace
}  // namespace rampline::game::testing
