// The order of component callbacks through creation, first frame, frames and
// fixed steps, and what runs while the clock is frozen.
#include <gtest/gtest.h>

#include "engine_test_support.h"

namespace rampline::engine::testing {
CallLog* Recorder::log = nullptr;

namespace {

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::log = &calls;
    engine = MakeEngine(content.root());
  }
  void TearDown() override {
    engine.reset();
    Recorder::log = nullptr;
  }
  ScratchContent content;
  CallLog calls;
  std::unique_ptr<Engine> engine;
};

TEST_F(Lifecycle, CreationFirstFrameAndStepsRunInOrder) {
  SceneObject* o = engine->CreateObject("A");
  auto* a = o->AddComponent<Recorder>();
  a->label = "a";
  EXPECT_EQ(calls.lines, (std::vector<std::string>{"r:OnCreate", "r:OnEnable"}));
  calls.Clear();
  a->label = "a";
  // 0.05 s: two fixed steps of 0.02 s are due before the frame callbacks.
  engine->RunFrame(0.05);
  EXPECT_EQ(calls.lines, (std::vector<std::string>{"a:OnFirstFrame", "a:OnPhysicsStep", "a:OnPhysicsStep",
                                                   "a:OnFrame"}));
  calls.Clear();
  engine->RunFrame(0.01);  // 0.06 s in total: one more step
  EXPECT_EQ(calls.lines, (std::vector<std::string>{"a:OnPhysicsStep", "a:OnFrame"}));
}

TEST_F(Lifecycle, FrozenClockRunsFramesButNoSteps) {
  auto* a = engine->CreateObject("A")->AddComponent<Recorder>();
  engine->time().SetTimeScale(0.f);
  for (int i = 0; i < 30; ++i) engine->RunFrame(kFrame);
  EXPECT_EQ(a->steps, 0);
  EXPECT_EQ(a->frames, 30);
  EXPECT_FLOAT_EQ(engine->time().time(), 0.f);
  EXPECT_NEAR(engine->time().unscaledTime(), 0.5f, 1e-4);
  engine->time().SetTimeScale(1.f);
  for (int i = 0; i < 60; ++i) engine->RunFrame(kFrame);
  EXPECT_EQ(a->steps, 50);  // one second of scaled time
}

TEST_F(Lifecycle, InactiveObjectsAndDisabledComponentsGetNoFrames) {
  SceneObject* parent = engine->CreateObject("Parent");
  SceneObject* child = engine->CreateObject("Child", parent);
  auto* c = child->AddComponent<Recorder>();
  c->label = "c";
  parent->SetActive(false);
  EXPECT_EQ(calls.lines.back(), "c:OnDisable");
  engine->RunFrame(kFrame);
  EXPECT_EQ(c->frames, 0);
  parent->SetActive(true);
  engine->RunFrame(kFrame);
  EXPECT_EQ(c->frames, 1);
  c->SetEnabled(false);
  engine->RunFrame(kFrame);
  EXPECT_EQ(c->frames, 1);
}

TEST_F(Lifecycle, ComponentOnInactiveObjectIsCreatedWhenActivated) {
  SceneObject* o = engine->CreateObject("Later");
  o->SetActive(false);
  o->AddComponent<Recorder>();
  EXPECT_TRUE(calls.lines.empty());
  o->SetActive(true);
  EXPECT_EQ(calls.lines, (std::vector<std::string>{"r:OnCreate", "r:OnEnable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredAndFinal) {
  SceneObject* o = engine->CreateObject("Doomed");
  auto* r = o->AddComponent<Recorder>();
  r->label = "d";
  Handle<SceneObject> handle = o;
  Handle<Recorder> componentHandle = r;
  engine->RunFrame(kFrame);
  calls.Clear();
  engine->Destroy(o);
  EXPECT_TRUE(handle);            // still there until the end of the frame
  EXPECT_FALSE(handle.IsUsable());  // but no longer to be called
  engine->RunFrame(kFrame);
  EXPECT_EQ(calls.lines, (std::vector<std::string>{"d:OnDisable", "d:OnDestroy"}));
  EXPECT_FALSE(handle);
  EXPECT_FALSE(componentHandle);
  EXPECT_EQ(engine->FindObject("Doomed"), nullptr);
}

// A component that destroys another object, and itself, from its frame callback.
class Destroyer : public Component {
 public:
  Handle<SceneObject> victim;
  void OnFrame() override {
    engine().Destroy(victim.get());
    engine().Destroy(&sceneObject());
  }
};

TEST_F(Lifecycle, DestroyingDuringCallbacksSkipsTheRestOfTheFrame) {
  // The victim comes after the destroyer in the component list: it must not get its frame.
  auto* destroyer = engine->CreateObject("Destroyer")->AddComponent<Destroyer>();
  auto* victim = engine->CreateObject("Victim")->AddComponent<Recorder>();
  victim->label = "v";
  destroyer->victim = &victim->sceneObject();
  Handle<Recorder> victimHandle = victim;
  calls.Clear();
  engine->RunFrame(kFrame);
  EXPECT_EQ(calls.lines, (std::vector<std::string>{"v:OnFirstFrame", "v:OnDisable", "v:OnDestroy"}));
  EXPECT_FALSE(victimHandle);
  engine->RunFrame(kFrame);  // nothing left to call
  EXPECT_EQ(engine->componentCount(), 0);
}

TEST_F(Lifecycle, DelayedDestroyWaitsForScaledOrRealTime) {
  SceneObject* scaled = engine->CreateObject("Scaled");
  SceneObject* real = engine->CreateObject("Real");
  Handle<SceneObject> scaledHandle = scaled, realHandle = real;
  engine->Destroy(scaled, 0.5f);
  engine->Destroy(real, 0.5f, /*unscaled=*/true);
  engine->time().SetTimeScale(0.f);
  for (int i = 0; i < 40; ++i) engine->RunFrame(kFrame);
  EXPECT_TRUE(scaledHandle);
  EXPECT_FALSE(realHandle);
  engine->time().SetTimeScale(1.f);
  for (int i = 0; i < 40; ++i) engine->RunFrame(kFrame);
  EXPECT_FALSE(scaledHandle);
}

TEST_F(Lifecycle, ComponentsOfTypeFollowsAddsAndDestroys) {
  auto* a = engine->CreateObject("A")->AddComponent<Recorder>();
  EXPECT_EQ(engine->ComponentsOfType<Recorder>(), (std::vector<Recorder*>{a}));
  SceneObject* hidden = engine->CreateObject("B");
  hidden->SetActive(false);
  auto* b = hidden->AddComponent<Recorder>();  // inactive ones are listed too
  EXPECT_EQ(engine->ComponentsOfType<Recorder>(), (std::vector<Recorder*>{a, b}));
  engine->Destroy(&a->sceneObject());
  EXPECT_EQ(engine->ComponentsOfType<Recorder>(), (std::vector<Recorder*>{b}));  // at once
  engine->RunFrame(kFrame);
  EXPECT_EQ(engine->ComponentsOfType<Recorder>(), (std::vector<Recorder*>{b}));
  EXPECT_TRUE(engine->ComponentsOfType<Component>().size() == 1u);
}

TEST_F(Lifecycle, ShutdownSendsQuitThenDestroy) {
  struct Quitter : Component {
    std::vector<std::string>* out = nullptr;
    void OnApplicationQuit() override { out->push_back("quit"); }
    void OnDestroy() override { out->push_back("destroy"); }
  };
  std::vector<std::string> seen;
  engine->CreateObject("Q")->AddComponent<Quitter>()->out = &seen;
  engine->Shutdown();
  EXPECT_EQ(seen, (std::vector<std::string>{"quit", "destroy"}));
}

// A system made lazily while the systems run (as the game's haptic throttle is, on
// the first pulse) joins the loop without the loop reading freed storage, and
// takes part in the frame's later passes.
TEST_F(Lifecycle, SystemAddedWhileSystemsRunJoinsTheLoop) {
  struct Counting : EngineSystem {
    int lateFrames = 0;
    void LateFrame(Engine&) override { ++lateFrames; }
  };
  struct AddsOneOnFirstPoll : EngineSystem {
    Counting* added = nullptr;
    void PollEvents(Engine& e) override {
      if (!added) added = e.AddSystem(std::make_unique<Counting>());
    }
  };
  // Enough systems that the list has no spare room when one more joins.
  auto* adder = engine->AddSystem(std::make_unique<AddsOneOnFirstPoll>());
  for (int i = 0; i < 15; ++i) engine->AddSystem(std::make_unique<Counting>());
  engine->RunFrame(0.02);
  ASSERT_NE(adder->added, nullptr);
  EXPECT_EQ(adder->added->lateFrames, 1);
  engine->RunFrame(0.02);
  EXPECT_EQ(adder->added->lateFrames, 2);
}

}  // namespace
}  // namespace rampline::engine::testing
