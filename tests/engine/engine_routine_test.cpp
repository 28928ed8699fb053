// Routines: scaled waits freeze with the clock, real waits do not; nesting;
// a routine ends with its owner.
#include <gtest/gtest.h>

#include "engine_test_support.h"

namespace rampline::engine::testing {
namespace {

// Steps coroutines owned by a component through engine frames and checks when each one resumes,
// finishes or is stopped. The routines append to `marks` as they pass each wait, so the order of
// entries shows how far they got. StartRoutine runs a body up to its first wait, and RunFrame
// carries it on from there.
class Waiter : public Component {
 public:
  std::vector<std::string> marks;
  bool flag = false;

  Routine Scaled() {
    co_await WaitSeconds{1.f};
    marks.push_back("scaled");
  }
  Routine Real() {
    co_await WaitRealSeconds{1.f};
    marks.push_back("real");
  }
  Routine Inner() {
    marks.push_back("inner start");
    co_await NextFrame{};
    marks.push_back("inner end");
  }
  Routine Outer() {
    marks.push_back("outer start");
    co_await Inner();
    marks.push_back("outer end");
    // Captures `this`, so the condition reads the live `flag` whenever it is tested, not its value
    // when the wait began.
    co_await WaitUntil{[this] { return flag; }};
    marks.push_back("flag");
  }
};

TEST(Routines, ScaledWaitsFreezeWithTheClockRealWaitsDoNot) {
  ScratchContent content;
  auto engine = MakeEngine(content.root());
  auto* w = engine->CreateObject("W")->AddComponent<Waiter>();
  w->StartRoutine(w->Scaled());
  w->StartRoutine(w->Real());
  engine->time().SetTimeScale(0.f);
  for (int i = 0; i < 90; ++i) engine->RunFrame(kFrame);  // 1.5 real seconds
  EXPECT_EQ(w->marks, (std::vector<std::string>{"real"}));
  engine->time().SetTimeScale(1.f);
  // The frozen frames counted nothing toward the scaled wait: 59 frames are about 0.983 s, and the
  // 60th completes the second.
  for (int i = 0; i < 59; ++i) engine->RunFrame(kFrame);
  EXPECT_EQ(w->marks.size(), 1u);  // not yet a full scaled second
  engine->RunFrame(kFrame);
  EXPECT_EQ(w->marks, (std::vector<std::string>{"real", "scaled"}));
  // Finished routines leave the scheduler's count.
  EXPECT_EQ(engine->routines().Count(), 0u);
}

TEST(Routines, SubRoutinesRunToTheirEndInsideTheCaller) {
  ScratchContent content;
  auto engine = MakeEngine(content.root());
  auto* w = engine->CreateObject("W")->AddComponent<Waiter>();
  w->StartRoutine(w->Outer());
  EXPECT_EQ(w->marks, (std::vector<std::string>{"outer start", "inner start"}));  // runs at once
  engine->RunFrame(kFrame);
  // One frame ends Inner's wait and also resumes Outer, with no extra frame lost on returning to
  // the caller.
  EXPECT_EQ(w->marks.back(), "outer end");
  engine->RunFrame(kFrame);
  // `flag` is still false, so this frame adds no mark.
  EXPECT_EQ(w->marks.back(), "outer end");
  w->flag = true;
  engine->RunFrame(kFrame);
  EXPECT_EQ(w->marks.back(), "flag");
}

TEST(Routines, EndWithTheirOwner) {
  ScratchContent content;
  auto engine = MakeEngine(content.root());
  SceneObject* o = engine->CreateObject("W");
  auto* w = o->AddComponent<Waiter>();
  w->StartRoutine(w->Outer());
  SceneObject* other = engine->CreateObject("Other");
  auto* survivor = other->AddComponent<Waiter>();
  survivor->StartRoutine(survivor->Scaled());
  engine->Destroy(o);
  engine->RunFrame(kFrame);
  // The remaining one is the survivor's. Outer was waiting inside Inner when its owner was
  // destroyed, and neither is still counted.
  EXPECT_EQ(engine->routines().Count(), 1u);
  other->SetActive(false);  // deactivating the object stops its routines too
  engine->RunFrame(kFrame);
  // Only two frames have run, far short of the survivor's one-second wait, so the routine was
  // stopped and did not simply finish.
  EXPECT_EQ(engine->routines().Count(), 0u);
}

}  // namespace
}  // namespace rampline::engine::testing
