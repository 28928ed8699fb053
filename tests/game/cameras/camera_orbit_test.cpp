// The orbit camera on its pivot: locked moves toward targets at set speeds,
// unlocked mouse orbit and scroll zoom within their limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Engine.h"
#include "game/cameras/CameraSimpleOrbit.h"
#include "support/UniqueTempDir.h"

namespace rampline::game {
namespace {

using engine::Vec3;

// Puts an orbit camera under a pivot, with a car to follow, in an otherwise empty scene. The
// camera object stays inactive until Start(), so a test can still set the component's fields
// before its first frame. Distances are the camera's local z and therefore negative: -20 is far,
// -5 is near.
class OrbitRig : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.02;

  void SetUp() override {
    root_ = rampline::testing::MakeUniqueTempDir("rampline-orbit");
    std::filesystem::create_directories(root_ / "scenes");
    // The engine gets a content root of its own with one empty scene, so no shipped content
    // affects the results.
    std::ofstream(root_ / "scenes/Empty.json") << R"({"objects": []})";
    engine::EngineConfig config;
    config.contentRoot = root_;
    engine = std::make_unique<engine::Engine>(std::move(config));
    engine->LoadSceneNow("Empty");
    car = engine->CreateObject("Car");
    car->transform().SetPosition(Vec3(3.f, 1.f, -40.f));
    pivot = engine->CreateObject("Pivot");
    pivot->transform().SetLocalEulerAngles(Vec3(10.f, 130.f, 0.f));
    camera = engine->CreateObject("Camera", pivot);
    // Deactivated before the component is added, so that nothing starts before Start() is called.
    camera->SetActive(false);
    camera->transform().SetLocalPosition(Vec3(0.f, 0.f, -10.f));
    orbit = camera->AddComponent<CameraSimpleOrbit>();
    orbit->FollowedObject = car;
  }
  void TearDown() override {
    // The engine goes first, since its content root is removed next. The error_code overload keeps
    // a failed removal from throwing.
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // The lock is set before activation, and one frame is run so that the component has read its
  // starting angles and distance.
  void Start(CameraSimpleOrbit::CameraLock lock) {
    orbit->camLock = lock;
    camera->SetActive(true);
    engine->RunFrame(kFrame);
  }
  void RunSeconds(double s) {
    // Adding 0.5 rounds to the nearest frame count: 1.0 s gives 50 frames even if the division
    // lands slightly below 50.
    for (int i = 0; i < static_cast<int>(s / kFrame + 0.5); ++i) engine->RunFrame(kFrame);
  }

  std::filesystem::path root_;
  std::unique_ptr<engine::Engine> engine;
  // These objects belong to the engine, and the pointers are dead once it is reset.
  engine::SceneObject* car = nullptr;
  engine::SceneObject* pivot = nullptr;
  engine::SceneObject* camera = nullptr;
  CameraSimpleOrbit* orbit = nullptr;
};

TEST_F(OrbitRig, StartsFromThePivotAndFollowsTheCar) {
  Start(CameraSimpleOrbit::CameraLock::Locked);
  EXPECT_NEAR(orbit->rotXDeg, 10.f, 1e-3f);
  EXPECT_NEAR(orbit->rotYDeg, 130.f, 1e-3f);
  EXPECT_FLOAT_EQ(orbit->dist, -10.f);
  EXPECT_FLOAT_EQ(orbit->posTargetZ, -10.f);
  const Vec3 p = pivot->transform().position();
  EXPECT_NEAR(p.x, 3.f, 1e-4f);
  EXPECT_NEAR(p.y, 1.f, 1e-4f);  // no level: no lift
  // Still: no target set, nothing moves.
  RunSeconds(1.0);
  EXPECT_NEAR(orbit->rotXDeg, 10.f, 1e-3f);
  EXPECT_FLOAT_EQ(orbit->dist, -10.f);
  const Vec3 forward = camera->transform().forward();
  const Vec3 toPivot =
      glm::normalize(pivot->transform().position() - camera->transform().position());
  // The camera looks at the pivot to within about 2.6 degrees.
  EXPECT_GT(glm::dot(forward, toPivot), 0.999f);
}

TEST_F(OrbitRig, LiftedTargetKeepsTheCarBelowTheScreenCentreAsItMoves) {
  orbit->targetHeight = 2.5f;
  Start(CameraSimpleOrbit::CameraLock::Locked);
  // The second position is far from the first, so the pivot must follow the car and not just start
  // out right. It gets five frames to arrive.
  for (const Vec3& at : {Vec3(3.f, 1.f, -40.f), Vec3(-6.f, 14.f, -90.f)}) {
    car->transform().SetPosition(at);
    RunSeconds(0.1);
    const Vec3 p = pivot->transform().position();
    EXPECT_NEAR(p.x, at.x, 1e-4f);
    EXPECT_NEAR(p.y, at.y + 2.5f, 1e-4f);
    EXPECT_NEAR(p.z, at.z, 1e-4f);
    const Vec3 toCar = glm::normalize(at - camera->transform().position());
    EXPECT_LT(glm::dot(toCar, camera->transform().up()), -0.05f);  // below the centre
    EXPECT_GT(glm::dot(toCar, camera->transform().forward()), 0.9f);  // still in view
  }
}

TEST_F(OrbitRig, LockedPitchReachesItsTargetAtTheSetSpeedAndStays) {
  Start(CameraSimpleOrbit::CameraLock::Locked);
  // The yaw target equals the current yaw, so only the pitch moves: from 10 at 10 degrees a second
  // it is at 20 after one second and at 30 after two.
  orbit->SetTargetRotation(30.f, 130.f, 10.f);
  RunSeconds(1.0);
  EXPECT_NEAR(orbit->rotXDeg, 20.f, 0.05f);
  RunSeconds(1.0);
  EXPECT_FLOAT_EQ(orbit->rotXDeg, 30.f);
  // Reaching the target clears the speed, so the third second below cannot carry the pitch past
  // 30.
  EXPECT_FLOAT_EQ(orbit->rotSpeedX, 0.f);
  RunSeconds(1.0);
  EXPECT_FLOAT_EQ(orbit->rotXDeg, 30.f);
  EXPECT_NEAR(pivot->transform().localEulerAngles().x, 30.f, 0.5f);  // the pivot caught up
}

// The speed is given without a sign. From the starting distance of -10 the time is the gap divided
// by the speed: to -15 at 4 it is 5 / 4 = 1.25 s, to -4 at 3 it is 6 / 3 = 2 s.
struct DistanceRow {
  float target, speed;
  double secondsToReach;
};

class OrbitDistance : public OrbitRig, public ::testing::WithParamInterface<DistanceRow> {};

TEST_P(OrbitDistance, LockedDistanceMovesEitherWayAndStopsExactlyOnTheTarget) {
  const DistanceRow row = GetParam();
  Start(CameraSimpleOrbit::CameraLock::Locked);
  orbit->SetTargetTranslation(row.target, row.speed);
  // The component picks the sign itself: positive toward the pivot, as for -4, and negative away
  // from it, as for -15.
  EXPECT_EQ(orbit->posSpeedZ > 0.f, row.target > -10.f);
  RunSeconds(row.secondsToReach - 0.1);
  EXPECT_NE(orbit->dist, row.target);
  const float remaining = std::fabs(row.target - orbit->dist);
  // With 0.1 s to go the gap should be a tenth of the speed, 0.4 for a speed of 4. The tolerance
  // is one frame's travel plus a little slack, as the run is a whole number of frames.
  EXPECT_NEAR(remaining, row.speed * 0.1f, row.speed * 0.02f + 0.01f);  // within a frame
  // Runs past the arrival time, so an overshoot would show.
  RunSeconds(0.2);
  EXPECT_FLOAT_EQ(orbit->dist, row.target);
  EXPECT_FLOAT_EQ(orbit->posSpeedZ, 0.f);
  RunSeconds(3.0);  // the camera itself eases toward it
  EXPECT_NEAR(camera->transform().localPosition().z, row.target, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Moves, OrbitDistance,
                         ::testing::Values(DistanceRow{-15.f, 4.f, 1.25},  // the vertical level's
                                           DistanceRow{-11.f, 2.f, 0.5},
                                           DistanceRow{-4.f, 3.f, 2.0}));

TEST_F(OrbitRig, UnlockedScrollAndMouseStayWithinTheLimits) {
  Start(CameraSimpleOrbit::CameraLock::Unlocked);
  auto& input = engine->input();
  for (int i = 0; i < 20; ++i) {
    input.InjectScroll(engine::Vec2(0.f, -3.f));  // away: dist falls by 15 a frame
    // From -10 the first step would lead to -25, so the limit of -20 already applies in the first
    // frame.
    engine->RunFrame(kFrame);
    EXPECT_GE(orbit->dist, -20.f);
  }
  EXPECT_FLOAT_EQ(orbit->dist, -20.f);
  for (int i = 0; i < 20; ++i) {
    input.InjectScroll(engine::Vec2(0.f, 3.f));
    engine->RunFrame(kFrame);
    EXPECT_LE(orbit->dist, -5.f);
  }
  // The way back from -20 is one step of 15, which lands on the near limit; the remaining scrolls
  // must not go beyond it.
  EXPECT_FLOAT_EQ(orbit->dist, -5.f);

  // Dragging down with the left button raises the pitch up to 90, up lowers it to 0
  // (a scene's orbit speed: one degree per 5 pixels).
  orbit->ySpeed = 2.f;
  input.InjectPointer(engine::Vec2(500.f, 600.f));
  input.InjectMouseButton(0, true);
  // The press gets a frame of its own before the pointer moves, so the drag is measured from a
  // known position.
  engine->RunFrame(kFrame);
  for (int i = 1; i <= 100; ++i) {
    // The drag covers 500 pixels, or 100 degrees. Starting from 10 that would give 110, so the
    // limit of 90 is really reached.
    input.InjectPointer(engine::Vec2(500.f, 600.f - 5.f * static_cast<float>(i)));
    engine->RunFrame(kFrame);
    EXPECT_LE(orbit->rotXDeg, 90.f);
  }
  EXPECT_FLOAT_EQ(orbit->rotXDeg, 90.f);
  for (int i = 1; i <= 100; ++i) {
    // The same distance back would take 90 down to -10, which tests the lower limit.
    input.InjectPointer(engine::Vec2(500.f, 100.f + 5.f * static_cast<float>(i)));
    engine->RunFrame(kFrame);
    EXPECT_GE(orbit->rotXDeg, 0.f);
  }
  EXPECT_FLOAT_EQ(orbit->rotXDeg, 0.f);
  input.InjectMouseButton(0, false);
  engine->RunFrame(kFrame);
  const float released = orbit->rotXDeg;
  // A large jump, so that an orbit still running after the release would be noticed.
  input.InjectPointer(engine::Vec2(900.f, 900.f));
  engine->RunFrame(kFrame);
  EXPECT_FLOAT_EQ(orbit->rotXDeg, released);  // no button: no orbit
}

TEST(OrbitAngles, WrapAndClamp) {
  struct Row {
    float angle, min, max, clamped, wrapped;
  };
  // ClampAngle brings the angle back by a full turn before it clamps: -400 becomes -40 and 370
  // becomes 10, both within their limits. DecreaseAngle only does the first step, so 120 stays
  // 120, and -5 stays -5 and does not become 355.
  for (const Row& r : {Row{-400.f, -90.f, 90.f, -40.f, -40.f}, Row{370.f, 0.f, 90.f, 10.f, 10.f},
                       Row{120.f, 0.f, 90.f, 90.f, 120.f}, Row{-5.f, 0.f, 90.f, 0.f, -5.f}}) {
    EXPECT_FLOAT_EQ(CameraSimpleOrbit::ClampAngle(r.angle, r.min, r.max), r.clamped) << r.angle;
    EXPECT_FLOAT_EQ(CameraSimpleOrbit::DecreaseAngle(r.angle), r.wrapped) << r.angle;
  }
}

}  // namespace
}  // namespace rampline::game
