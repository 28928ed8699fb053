// The level camera sees the car: the view check finds the solids that hold the
// camera or cover the car, and on the shipped courses the camera keeps them out of
// the picture at the frames where they stood in the way.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "../variants/course_world.h"
#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/cameras/CameraOccluders.h"
#include "game/cameras/CameraViewCheck.h"
#include "game/cameras/CameraViewMonitor.h"

namespace rampline::game {
namespace {

using engine::Vec3;
using engine::render::MeshRenderer;
using engine::render::PrimitiveType;

// Tests the camera's view of the car on two levels. The fixture tests build a small scene around
// one car box and ask the view check directly which solid it reports. The course tests load a
// shipped course, hold the screen through CourseView::RunUntil, and stop at the frame where a
// renderer changes how it is drawn. ToLocal and SegmentCrossesBox then work out the geometry apart
// from the game code, so the drawn state is compared with where camera, car and solid really are.
// The monitor's blocked-frame count covers the frames between those stops.
std::string Text(const Vec3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// The members are public because the case lambdas reach them through a ViewCheckScene&, which
// protected access from the generated test class would not allow.
class ViewCheckScene : public ::testing::Test {
 public:
  void SetUp() override {
    // The test's name is part of the folder name, so two tests of this fixture do not share a
    // content root.
    root_ = std::filesystem::temp_directory_path() /
            ("rampline-view-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "scenes");
    // The temporary stream is closed at the end of this statement, so the scene file is complete
    // before LoadSceneNow reads it.
    std::ofstream(root_ / "scenes/Empty.json") << R"({"objects": []})";
    engine::EngineConfig config;
    config.contentRoot = root_;
    engine = std::make_unique<engine::Engine>(std::move(config));
    engine->LoadSceneNow("Empty");
    // A unit box scaled like this spans x -1..1, y 0.5..1.5 and z -2..2. The sight line ends at
    // its centre, (0, 1, 0).
    car = Solid("Car", PrimitiveType::Box, Vec3(0.f, 1.f, 0.f), Vec3(2.f, 1.f, 4.f));
  }
  void TearDown() override {
    // The engine goes first, so nothing of it still uses the folder being deleted. The error_code
    // overload keeps a failed delete from throwing out of the teardown.
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // Position and scale are local: with a parent they are multiplied by the parent's own, as for
  // the cabin on the car.
  engine::SceneObject* Solid(const std::string& name, PrimitiveType type, const Vec3& at,
                             const Vec3& scale, bool seeThrough = false,
                             engine::SceneObject* parent = nullptr) {
    engine::SceneObject* o = engine->CreateObject(name, parent);
    o->transform().SetLocalPosition(at);
    o->transform().SetLocalScale(scale);
    o->AddComponent<engine::render::MeshFilter>()->SetPrimitive(type);
    o->AddComponent<MeshRenderer>()->material().transparent = seeThrough;
    return o;
  }
  CameraViewBlock Check(const Vec3& camera) {
    // One frame runs before the check, so the check sees the scene after the engine has updated
    // with the objects just built.
    engine->RunFrame(0.02);
    return CheckCameraView(*engine, camera, car->transform().position(), car, cache);
  }

  std::filesystem::path root_;
  std::unique_ptr<engine::Engine> engine;
  engine::SceneObject* car = nullptr;
  MeshBoundsCache cache;
};

TEST_F(ViewCheckScene, FindsSolidsThatHoldTheCameraOrCoverTheCar) {
  using Kind = CameraViewBlock::Kind;
  struct Case {
    const char* what;
    std::function<void(ViewCheckScene&)> build;
    Vec3 camera;
    Kind kind;
    const char* object;
  };
  // From here to the car's centre the line follows y = 1 + 0.4 z, so at z = 5 it is at y = 3. The
  // beam and glass cases are placed by that point.
  const Vec3 behind(0.f, 5.f, 10.f);
  const Case cases[] = {
      {"nothing but the car", [](ViewCheckScene&) {}, behind, Kind::None, ""},
      {"a beam on the line",
       [](ViewCheckScene& s) {
         s.Solid("Beam", PrimitiveType::Box, Vec3(0.f, 3.f, 5.f), Vec3(12.f, 0.8f, 0.8f));
       },
       behind, Kind::Covered, "Beam"},
      {"a beam above the line",
       [](ViewCheckScene& s) {
         // This beam spans y 4.6 to 5.4, while the line is only at about 2.8 to 3.2 where it
         // passes the beam's depth.
         s.Solid("Beam", PrimitiveType::Box, Vec3(0.f, 5.f, 5.f), Vec3(12.f, 0.8f, 0.8f));
       },
       behind, Kind::None, ""},
      {"glass on the line lets the car through",
       [](ViewCheckScene& s) {
         s.Solid("Glass", PrimitiveType::Box, Vec3(0.f, 3.f, 5.f), Vec3(6.f, 6.f, 0.6f), true);
       },
       behind, Kind::None, ""},
      {"the camera inside glass",
       [](ViewCheckScene& s) {
         // The same pane moved onto the camera: see-through material excuses a solid on the line,
         // but not one that holds the camera.
         s.Solid("Glass", PrimitiveType::Box, Vec3(0.f, 5.f, 10.f), Vec3(6.f, 6.f, 0.6f), true);
       },
       behind, Kind::Inside, "Glass"},
      {"the camera inside a turned disc",
       [](ViewCheckScene& s) {
         engine::SceneObject* board = s.Solid("Board", PrimitiveType::Cylinder,
                                              Vec3(0.f, 5.f, 10.f), Vec3(12.f, 0.5f, 12.f));
         board->transform().SetLocalEulerAngles(Vec3(90.f, 0.f, 0.f));
       },
       behind, Kind::Inside, "Board"},
      {"the ground under camera and car",
       [](ViewCheckScene& s) { s.Solid("Ground", PrimitiveType::Plane, Vec3(0.f), Vec3(10.f)); },
       behind, Kind::None, ""},
      {"the camera under the ground",
       [](ViewCheckScene& s) { s.Solid("Ground", PrimitiveType::Plane, Vec3(0.f), Vec3(10.f)); },
       Vec3(0.f, -3.f, 10.f), Kind::Covered, "Ground"},
      {"the car's own parts",
       [](ViewCheckScene& s) {
         // Under the car's scale the cabin spans y 1.5 to 2.5 and z -2 to 2, and the line enters
         // it at z = 2, y = 1.8. It would count as covering if children of the car were not left
         // out.
         s.Solid("Cabin", PrimitiveType::Box, Vec3(0.f, 1.f, 0.f), Vec3(1.f), false, s.car);
       },
       behind, Kind::None, ""},
      {"a hidden beam",
       [](ViewCheckScene& s) {
         s.Solid("Beam", PrimitiveType::Box, Vec3(0.f, 3.f, 5.f), Vec3(12.f, 0.8f, 0.8f))
             ->GetComponent<MeshRenderer>()
             ->SetEnabled(false);
       },
       behind, Kind::None, ""},
  };
  for (const Case& c : cases) {
    // gtest calls SetUp once per test, not per row, so the loop rebuilds the engine itself.
    // Without this, the solids of earlier rows would stay in the scene.
    TearDown();
    SetUp();
    c.build(*this);
    const CameraViewBlock block = Check(c.camera);
    EXPECT_EQ(block.kind, c.kind) << c.what;
    EXPECT_EQ(block.object, c.object) << c.what;
  }
}

// A small solid right under the lens is not in the way of the car, but the camera's
// see-through pass takes it too; a large one at the same distance (a house) it leaves.
TEST_F(ViewCheckScene, SmallSolidsRightInFrontOfTheLensAreNear) {
  const Vec3 camera(0.f, 5.f, 10.f);
  // About 1.4 units from the camera and below the sight line, which is at y = 4.6 above the coin's
  // centre.
  Solid("Coin", PrimitiveType::Cylinder, Vec3(0.f, 4.f, 9.f), Vec3(1.2f, 0.12f, 1.2f));
  // The house's nearest face is at x = 4, four units beside the camera.
  Solid("House", PrimitiveType::Box, Vec3(9.f, 5.f, 10.f), Vec3(10.f, 10.f, 10.f));
  Solid("FarCoin", PrimitiveType::Cylinder, Vec3(4.f, 4.f, 6.f), Vec3(1.2f, 0.12f, 1.2f));
  engine->RunFrame(0.02);
  std::vector<ViewBlocker> found;
  FindViewBlockers(*engine, camera, car->transform().position(), car, cache, nullptr, found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].renderer->sceneObject().name(), "Coin");
  EXPECT_EQ(found[0].kind, CameraViewBlock::Kind::Near);
  // A Near solid is listed for the see-through pass but does not count as a blocked view, so the
  // check still converts to false.
  EXPECT_FALSE(CheckCameraView(*engine, camera, car->transform().position(), car, cache));
}

// A solid that fills a large part of the picture from right in front of the lens
// counts as blocking the view even off the line to the car: a slab across the lower
// half of an upright screen, 0.5 to 3 m ahead and below the lens. Smaller, farther or
// see-through, it does not; without the lens only the line to the car is looked at.
TEST_F(ViewCheckScene, ASolidFillingTheViewFromNearTheLensCounts) {
  using Kind = CameraViewBlock::Kind;
  struct Case {
    const char* what;
    Vec3 at, scale;
    bool seeThrough;
    Kind kind;
  };
  const Vec3 camera(0.f, 5.f, 10.f);
  const Case cases[] = {
      {"a slab under the lens", Vec3(0.f, 3.5f, 8.25f), Vec3(8.f, 0.2f, 2.5f), false, Kind::Fills},
      {"a narrow post under the lens", Vec3(0.f, 3.5f, 8.25f), Vec3(0.3f, 0.2f, 2.5f), false,
       Kind::None},
      {"the slab past the car", Vec3(0.f, -0.5f, -8.f), Vec3(8.f, 0.2f, 2.5f), false, Kind::None},
      {"a glass slab under the lens", Vec3(0.f, 3.5f, 8.25f), Vec3(8.f, 0.2f, 2.5f), true,
       Kind::None},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    engine->screen().width = 540;
    engine->screen().height = 960;
    engine::SceneObject* lensObject = engine->CreateObject("Lens");
    lensObject->transform().SetPosition(camera);
    lensObject->transform().LookAt(car->transform().position());
    auto* lens = lensObject->AddComponent<engine::render::Camera>();
    Solid("Slab", PrimitiveType::Box, c.at, c.scale, c.seeThrough);
    engine->RunFrame(0.02);
    const CameraViewBlock block =
        CheckCameraView(*engine, camera, car->transform().position(), car, cache, lens);
    EXPECT_EQ(block.kind, c.kind) << c.what << " " << block.object;
    // The line to the car stays clear in every case.
    EXPECT_FALSE(CheckCameraView(*engine, camera, car->transform().position(), car, cache))
        << c.what;
  }
}

// The level camera does not draw a solid that fills even a twentieth of its picture
// from right in front of the lens (a crossbar passing under it), and draws it again
// once the lens has moved off; one as big but farther away it leaves alone.
TEST_F(ViewCheckScene, TheCameraHidesASolidAcrossTheLensUntilItIsClear) {
  engine->screen().width = 540;
  engine->screen().height = 960;
  const Vec3 camera(0.f, 5.f, 10.f);
  engine::SceneObject* lensObject = engine->CreateObject("Lens");
  lensObject->transform().SetPosition(camera);
  lensObject->transform().LookAt(car->transform().position());
  auto* lens = lensObject->AddComponent<engine::render::Camera>();
  // A bar 1.5 m under the lens, 1.5 m ahead: across the bottom of the picture.
  auto* bar = Solid("Bar", PrimitiveType::Box, Vec3(0.f, 3.5f, 8.5f), Vec3(8.f, 0.4f, 0.4f))
                  ->GetComponent<MeshRenderer>();
  auto* far = Solid("FarBar", PrimitiveType::Box, Vec3(0.f, -0.4f, -6.f), Vec3(8.f, 0.4f, 0.4f))
                  ->GetComponent<MeshRenderer>();
  engine->RunFrame(0.02);
  CameraOccluders occluders;
  occluders.Update(*engine, camera, *car, lens);
  EXPECT_FALSE(bar->enabled());
  EXPECT_TRUE(far->enabled());
  EXPECT_FALSE(CheckCameraView(*engine, camera, car->transform().position(), car, cache, lens));
  // The lens moves up and away: the bar comes back after the hold.
  const Vec3 away(0.f, 12.f, 18.f);
  lensObject->transform().SetPosition(away);
  lensObject->transform().LookAt(car->transform().position());
  for (int i = 0; i <= CameraOccluders::kHoldFrames + 1; ++i)
    occluders.Update(*engine, away, *car, lens);
  EXPECT_TRUE(bar->enabled());
}

// A bar between the camera and the car is drawn see-through only while it covers the
// car: the first frame after it has moved out of the way it is drawn as it was.
TEST_F(ViewCheckScene, ASeeThroughBarIsDrawnAsItWasOnceItNoLongerCoversTheCar) {
  engine->screen().width = 540;
  engine->screen().height = 960;
  const Vec3 camera(0.f, 5.f, 10.f);
  engine::SceneObject* lensObject = engine->CreateObject("Lens");
  lensObject->transform().SetPosition(camera);
  lensObject->transform().LookAt(car->transform().position());
  auto* lens = lensObject->AddComponent<engine::render::Camera>();
  // Halfway along the line to the car, too far from the lens to fill the picture.
  engine::SceneObject* barObject =
      Solid("Bar", PrimitiveType::Box, Vec3(0.f, 3.f, 5.f), Vec3(8.f, 0.4f, 0.4f));
  auto* bar = barObject->GetComponent<MeshRenderer>();
  engine->RunFrame(0.02);
  CameraOccluders occluders;
  occluders.Update(*engine, camera, *car, lens);
  ASSERT_TRUE(bar->enabled());
  ASSERT_FALSE(bar->materials.empty());
  ASSERT_TRUE(bar->materials.front()->transparent) << "the bar in the way is not see-through";
  barObject->transform().SetLocalPosition(Vec3(0.f, 3.f, -20.f));
  engine->RunFrame(0.02);
  occluders.Update(*engine, camera, *car, lens);
  ASSERT_FALSE(bar->materials.empty());
  EXPECT_FALSE(bar->materials.front()->transparent);
  EXPECT_EQ(bar->materials.front()->color.a, 1.f);
  EXPECT_EQ(occluders.seeThroughCount(), 0);
}

// Course runs: a seeded held attempt with the view monitor on, looked at frame by frame.
class CourseView {
 public:
  explicit CourseView(int stage, int upgradeLevel = 0)
      : world({{"TiresLevel", upgradeLevel}, {"PowerLevel", upgradeLevel}}, 11),
        monitor(InstallCameraViewMonitor(*world.engine)) {
    // The monitor is installed before the level loads, so it is already there for the first course
    // frame.
    level = world.Load(stage);
  }

  // Searches by full scene path, since a name such as "Beam" alone may not be unique. Returns null
  // when no renderer matches, so callers assert on it.
  MeshRenderer* Renderer(const std::string& path) {
    for (MeshRenderer* r : world.engine->ComponentsOfType<MeshRenderer>()) {
      if (r->sceneObject().Path() == path) return r;
    }
    return nullptr;
  }
  Vec3 Camera() { return level->camera->transform().position(); }
  Vec3 CarCentre() { return DrawnCentre(*level->_car, cache); }
  // Holds the screen until `stop` says so or the run ends; false when it never did.
  bool RunUntil(const std::function<bool()>& stop, float seconds = 30.f) {
    // A second call carries on the same attempt instead of starting over; the beam test relies on
    // this to follow the car past the beam.
    if (!level->started()) level->StartLevel();
    world.Hold(true);
    // The budget counts 60 frames to a second: the default 30 s allows 1800 frames, 3 s allows
    // 180.
    for (int i = 0; i < static_cast<int>(seconds * 60.f) && !level->_endScreen; ++i) {
      world.Frame();
      // The condition is asked after the frame, so at least one frame runs even if it already
      // held.
      if (stop()) return true;
    }
    return false;
  }

  // Must stay declared before the monitor: members are initialised in this order, and the monitor
  // is installed on this world's engine.
  testing::CourseWorld world;
  CameraViewMonitor& monitor;
  GameControllerScript* level = nullptr;
  MeshBoundsCache cache;
};

Vec3 ToLocal(const engine::SceneObject& o, const Vec3& world) {
  // The 1 in w makes the inverse matrix undo the translation too. The result is in the primitive's
  // own units, where scale and rotation no longer matter.
  return Vec3(glm::inverse(o.transform().localToWorldMatrix()) * engine::Vec4(world, 1.f));
}

// The segment a..b meets the unit box of a Box primitive on `o` (slab test, in its space).
bool SegmentCrossesBox(const engine::SceneObject& o, const Vec3& worldA, const Vec3& worldB) {
  const Vec3 a = ToLocal(o, worldA), d = ToLocal(o, worldB) - a;
  // The part of the line inside all slabs so far. Starting at 0..1 limits it to the segment, so a
  // box behind the car or camera does not count.
  float lo = 0.f, hi = 1.f;
  for (int axis = 0; axis < 3; ++axis) {
    // Parallel to this pair of faces: dividing would blow up. The segment is either outside the
    // slab for its whole length or not limited by it.
    if (std::fabs(d[axis]) < 1e-9f) {
      if (std::fabs(a[axis]) > 0.5f) return false;
      continue;
    }
    float t0 = (-0.5f - a[axis]) / d[axis], t1 = (0.5f - a[axis]) / d[axis];
    // A negative direction meets the far face first. With a = 2 and d = -4 the values are 0.625
    // and 0.375, swapped to give 0.375..0.625.
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
  }
  return lo <= hi;
}

bool SeeThroughNow(const MeshRenderer& r) {
  return !r.materials.empty() && r.materials.front()->transparent;
}

TEST(CameraViewOnCourses, GateBeamBetweenCameraAndCarIsDrawnSeeThroughUntilTheCameraHasPassedIt) {
  CourseView run(0);
  ASSERT_NE(run.level, nullptr);
  const std::string beamPath = "Course0/Obstacle3/Beam";
  MeshRenderer* beam = run.Renderer(beamPath);
  ASSERT_NE(beam, nullptr);
  // The beam must start out opaque, or the wait below would end on its first frame and prove
  // nothing.
  ASSERT_FALSE(SeeThroughNow(*beam));
  // The moment the beam stood in the way: the line from the camera to the car's centre
  // runs through its box.
  ASSERT_TRUE(run.RunUntil([&] { return SeeThroughNow(*beam); }))
      << "the beam never stood in the way";
  EXPECT_TRUE(SegmentCrossesBox(beam->sceneObject(), run.Camera(), run.CarCentre()))
      << "camera " << Text(run.Camera()) << " car " << Text(run.CarCentre());
  EXPECT_LE(beam->materials.front()->color.a, CameraOccluders::kSeeThroughAlpha);
  EXPECT_TRUE(beam->IsActiveAndEnabled());
  // The beam is still on the line here, but as a see-through solid it no longer covers the car.
  EXPECT_FALSE(CheckLevelCameraView(*run.world.engine, run.cache));
  // Once the camera is past it, the beam is drawn as it was.
  ASSERT_TRUE(run.RunUntil([&] { return !SeeThroughNow(*beam); }, 3.f));
  EXPECT_FALSE(SegmentCrossesBox(beam->sceneObject(), run.Camera(), run.CarCentre()));
  EXPECT_EQ(beam->materials.front()->color.a, 1.f);
  EXPECT_EQ(run.monitor.blockedFrames(), 0);
}

// A beam in the way fades only over the car's picture and a margin round it: its fade
// window holds the car on screen and is far narrower than the screen.
TEST(CameraViewOnCourses, ABeamInTheWayFadesOnlyOverTheCar) {
  CourseView run(0);
  ASSERT_NE(run.level, nullptr);
  MeshRenderer* beam = run.Renderer("Course0/Obstacle3/Beam");
  ASSERT_NE(beam, nullptr);
  ASSERT_TRUE(run.RunUntil([&] { return SeeThroughNow(*beam); }));
  const auto* lens = run.level->camera->GetComponent<engine::render::Camera>();
  ASSERT_NE(lens, nullptr);
  const engine::Vec4 window = beam->materials.front()->fadeWindow;
  const Vec3 car = lens->WorldToScreenPoint(run.CarCentre());
  EXPECT_GT(window.z, window.x);
  EXPECT_GT(window.w, window.y);
  EXPECT_TRUE(car.x > window.x && car.x < window.z && car.y > window.y && car.y < window.w)
      << Text(car);
  EXPECT_LT(window.z - window.x, 0.8f * lens->PixelSize().x) << "a band across the screen";
}

TEST(CameraViewOnCourses, EndTargetBoardTheCameraFliesIntoIsNotDrawn) {
  CourseView run(0);
  ASSERT_NE(run.level, nullptr);
  MeshRenderer* board = run.Renderer("EndTarget/Board");
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(run.RunUntil([&] { return !board->IsActiveAndEnabled(); }))
      << "the camera never reached the board";
  // The board is a disc (a flattened cylinder turned upright): the camera is in it.
  const Vec3 local = ToLocal(board->sceneObject(), run.Camera());
  // In its own space the disc has radius 0.5, hence 0.25 for the squared distance, and its flat
  // faces lie at y = -1 and 1.
  EXPECT_LE(local.x * local.x + local.z * local.z, 0.25f) << Text(local);
  EXPECT_LE(std::fabs(local.y), 1.f) << Text(local);
  EXPECT_FALSE(CheckLevelCameraView(*run.world.engine, run.cache));
  EXPECT_EQ(run.monitor.blockedFrames(), 0);
}

TEST(CameraViewOnCourses, OceanEndRampLeavesTheCarOnTopOfItInSight) {
  CourseView run(8, 18);
  ASSERT_NE(run.level, nullptr);
  ASSERT_EQ(run.world.engine->activeSceneName(), "OceanScene");
  engine::SceneObject* deck =
      run.Renderer("EndRamp/Deck") ? &run.Renderer("EndRamp/Deck")->sceneObject() : nullptr;
  ASSERT_NE(deck, nullptr);
  // The car over the deck, resting on the ground beneath it.
  auto overDeck = [&] {
    const Vec3 local = ToLocal(*deck, run.CarCentre());
    return std::fabs(local.x) < 0.5f && std::fabs(local.z) < 0.5f &&
           run.level->_car->transform().position().y < 1.f;
  };
  ASSERT_TRUE(run.RunUntil(overDeck)) << "the car never rolled onto the end ramp";
  EXPECT_FALSE(SegmentCrossesBox(*deck, run.Camera(), run.CarCentre()))
      << "camera " << Text(run.Camera()) << " car " << Text(run.CarCentre());
  // The deck must be clear of the line by the camera's position alone; turning it see-through, as
  // the beam is, would not pass.
  EXPECT_FALSE(SeeThroughNow(*deck->GetComponent<MeshRenderer>()));
  EXPECT_EQ(run.monitor.blockedFrames(), 0);
}

}  // namespace
}  // namespace rampline::game
