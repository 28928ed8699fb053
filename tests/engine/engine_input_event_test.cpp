// Input phases and axes; events whose subscriber list changes while raised;
// transforms and the seeded random source.
#include <gtest/gtest.h>

#include "engine/Event.h"
#include "engine_test_support.h"

namespace rampline::engine::testing {
namespace {

// Drives the input model, the multicast event, the transforms and the seeded random source
// directly and checks what each reports. Injected input is queued state: the tests inject first,
// then call BeginFrame, and only then read touches, keys and axes, so each BeginFrame marks one
// frame's view. A touch reads Stationary in a frame without news, and an ended one stays readable
// for one frame before it is dropped.
TEST(InputModel, TouchPhasesFollowDownMoveUp) {
  Input input;
  input.InjectTouch(1, TouchPhase::Began, {10, 10});
  input.BeginFrame(0.016f);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  input.BeginFrame(0.016f);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  input.InjectTouch(1, TouchPhase::Moved, {30, 10});
  input.BeginFrame(0.016f);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(input.GetTouch(0).deltaPosition.x, 20.f);
  input.InjectTouch(1, TouchPhase::Ended, {30, 10});
  input.BeginFrame(0.016f);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  input.BeginFrame(0.016f);
  EXPECT_EQ(input.touchCount(), 0);
}

// Press and release both arrive before one BeginFrame, so the frame shows the touch already Ended
// instead of losing the tap.
TEST(InputModel, LeftButtonIsFingerZeroAndTapInOneFrameIsSeen) {
  Input input;
  input.InjectPointer({5, 5});
  input.InjectMouseButton(0, true);
  input.InjectMouseButton(0, false);
  input.BeginFrame(0.016f);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
}

TEST(InputModel, AxesEaseTowardKeysAndSnapOnReversal) {
  Input input;
  input.InjectKey("up", true);
  input.BeginFrame(0.1f);
  // The axis moves 3 units per second: 0.1 s gives 0.3, while the raw axis jumps straight to 1.
  EXPECT_NEAR(input.GetAxis("Vertical"), 0.3f, 1e-5);
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Vertical"), 1.f);
  // Ten more frames would add 3.0, so this also checks that the axis stops at 1.
  for (int i = 0; i < 10; ++i) input.BeginFrame(0.1f);
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 1.f);
  input.InjectKey("up", false);
  input.InjectKey("s", true);
  input.BeginFrame(0.1f);
  // Reversal drops the old value to zero before easing: 0 - 0.3 = -0.3. Without the snap it would
  // still read 0.7.
  EXPECT_NEAR(input.GetAxis("Vertical"), -0.3f, 1e-5);
  input.InjectKey("d", true);
  input.BeginFrame(0.1f);
  EXPECT_GT(input.GetAxis("Horizontal"), 0.f);
  EXPECT_TRUE(input.GetKeyDown("d"));
  input.BeginFrame(0.1f);
  EXPECT_TRUE(input.GetKey("d"));
  EXPECT_FALSE(input.GetKeyDown("d"));
}

TEST(MulticastEvent, ChangesDuringRaiseApplyFromTheNextRaise) {
  Event<int> event;
  std::vector<std::string> seen;
  int second = 0;
  // The handler captures `first` by reference because its value is assigned only once Subscribe
  // returns; it is read later, inside Raise.
  int first = event.Subscribe([&](int v) {
    seen.push_back("first " + std::to_string(v));
    event.Unsubscribe(first);
    second = event.Subscribe([&](int w) { seen.push_back("second " + std::to_string(w)); });
  });
  event.Raise(1);
  event.Raise(2);
  // The second handler joins during Raise(1) but does not hear 1, and the first is gone before
  // Raise(2).
  EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "second 2"}));
  EXPECT_EQ(event.Count(), 1u);
}

TEST(TransformMath, ParentChainAndSetParentKeepingWorld) {
  ScratchContent content;
  auto engine = MakeEngine(content.root());
  SceneObject* parent = engine->CreateObject("P");
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  SceneObject* child = engine->CreateObject("C", parent);
  child->transform().SetLocalPosition({0, 0, 1});  // one unit along the parent's forward
  const Vec3 world = child->transform().position();
  EXPECT_NEAR(world.x, 11.f, 1e-5);  // yaw 90 turns forward (+Z) to +X
  EXPECT_NEAR(world.z, 0.f, 1e-5);
  // Passing true keeps the world position, so x stays 11 although the parent's offset and yaw no
  // longer apply.
  child->SetParent(nullptr, true);
  EXPECT_NEAR(child->transform().position().x, 11.f, 1e-5);
  const Vec3 euler = EulerDegreesFromQuat(QuatFromEulerDegrees({30, 45, 10}));
  EXPECT_NEAR(euler.x, 30.f, 1e-3);
  EXPECT_NEAR(euler.y, 45.f, 1e-3);
  EXPECT_NEAR(euler.z, 10.f, 1e-3);
}

TEST(SeededRandom, SameSeedSameDraws) {
  Random a(42), b(42), c(43);
  std::vector<int> da, db, dc;
  for (int i = 0; i < 20; ++i) {
    da.push_back(a.Range(0, 100));
    db.push_back(b.Range(0, 100));
    dc.push_back(c.Range(0, 100));
  }
  EXPECT_EQ(da, db);
  // Whole sequences are compared, so a few equal draws between the two seeds do no harm.
  EXPECT_NE(da, dc);
  // An empty range yields its lower bound.
  EXPECT_EQ(a.Range(5, 5), 5);
}

}  // namespace
}  // namespace rampline::engine::testing
