// The application in the background is frozen, as a phone freezes it: frames only
// pump events, and nothing that counts game or real time moves until it resumes.
#include <gtest/gtest.h>

#include "engine/Routine.h"
#include "engine_test_support.h"

namespace rampline::engine::testing {
namespace {

// Counts what the loop asks of a system; can resume the application from its event
// pump at a given real time, as a window's focus event would.
struct CountingSystem : EngineSystem {
  int polls = 0, steps = 0, lateFrames = 0, renders = 0;
  std::vector<bool> pauseNotices;
  double resumeAt = -1.0;
  void PollEvents(Engine& e) override {
    ++polls;
    if (resumeAt >= 0.0 && e.time().realtimeSinceStartup() >= resumeAt - 1e-9) {
      resumeAt = -1.0;
      e.SetApplicationPaused(false);
    }
  }
  void FixedStep(Engine&, float) override { ++steps; }
  void LateFrame(Engine&) override { ++lateFrames; }
  void Render(Engine&) override { ++renders; }
  void ApplicationPaused(Engine&, bool paused) override { pauseNotices.push_back(paused); }
};

struct Waiter : Component {
  bool realWaitDone = false;
  bool scaledWaitDone = false;
  void OnFirstFrame() override {
    StartRoutine(WaitReal());
    StartRoutine(WaitScaled());
  }
  Routine WaitReal() {
    co_await WaitRealSeconds{0.5f};
    realWaitDone = true;
  }
  Routine WaitScaled() {
    co_await WaitSeconds{0.5f};
    scaledWaitDone = true;
  }
};

struct PauseWorld {
  PauseWorld() : engine(MakeEngine(content.root())) {
    system = engine->AddSystem(std::make_unique<CountingSystem>());
    recorder = engine->CreateObject("A")->AddComponent<Recorder>();
    waiter = engine->CreateObject("W")->AddComponent<Waiter>();
    doomed = engine->CreateObject("Doomed");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->RunFrame(kFrame);
  }
  ScratchContent content;
  std::unique_ptr<Engine> engine;
  CountingSystem* system;
  Recorder* recorder;
  Waiter* waiter;
  Handle<SceneObject> doomed;
};

TEST(ApplicationPause, NothingAdvancesUntilTheResume) {
  PauseWorld w;
  w.engine->Destroy(w.doomed.get(), 0.5f, /*unscaled=*/true);
  w.Frames(6);  // 0.1 s
  const int frames = w.recorder->frames, steps = w.recorder->steps;
  const float unscaled = w.engine->time().unscaledTime(), scaled = w.engine->time().time();
  const int64_t frameCount = w.engine->time().frameCount();
  const int renders = w.system->renders;

  w.engine->SetApplicationPaused(true);
  w.Frames(120);  // two seconds in the background
  EXPECT_EQ(w.recorder->frames, frames);
  EXPECT_EQ(w.recorder->steps, steps);
  EXPECT_EQ(w.system->steps, steps);
  EXPECT_EQ(w.system->renders, renders);
  EXPECT_FLOAT_EQ(w.engine->time().unscaledTime(), unscaled);
  EXPECT_FLOAT_EQ(w.engine->time().time(), scaled);
  EXPECT_EQ(w.engine->time().frameCount(), frameCount);
  EXPECT_FALSE(w.waiter->realWaitDone);
  EXPECT_FALSE(w.waiter->scaledWaitDone);
  EXPECT_TRUE(w.doomed) << "a real-time destroy waits too";
  // Events are still pumped, and the real clock goes on.
  EXPECT_EQ(w.system->polls, 126);
  EXPECT_NEAR(w.engine->time().realtimeSinceStartup(), 2.1, 1e-6);

  w.engine->SetApplicationPaused(false);
  w.Frames(12);  // 0.2 s: 0.3 s of game time in all
  EXPECT_EQ(w.recorder->frames, frames + 12);
  EXPECT_FALSE(w.waiter->realWaitDone);
  EXPECT_TRUE(w.doomed);
  w.Frames(15);
  EXPECT_TRUE(w.waiter->realWaitDone);
  EXPECT_TRUE(w.waiter->scaledWaitDone);
  EXPECT_FALSE(w.doomed);
  EXPECT_EQ(w.system->pauseNotices, (std::vector<bool>{true, false}));
}

// The pause and the resume both arrive from the event pump: the frame that brings
// either is sat out whole, so the game never sees a moment of the time away.
TEST(ApplicationPause, TheFramesThatPauseAndResumeAreSatOut) {
  PauseWorld w;
  w.Frames(1);
  const int frames = w.recorder->frames;
  struct Pauser : EngineSystem {
    bool armed = true;
    void PollEvents(Engine& e) override {
      if (armed) e.SetApplicationPaused(true);
      armed = false;
    }
  };
  w.engine->AddSystem(std::make_unique<Pauser>());
  w.system->resumeAt = 1.0;
  w.Frames(1);
  EXPECT_TRUE(w.engine->applicationPaused());
  EXPECT_EQ(w.recorder->frames, frames);
  while (w.engine->applicationPaused()) w.Frames(1);
  EXPECT_EQ(w.recorder->frames, frames) << "the resuming frame ran game code";
  EXPECT_FLOAT_EQ(w.engine->time().unscaledTime(), static_cast<float>(kFrame));
  w.Frames(1);
  EXPECT_EQ(w.recorder->frames, frames + 1);
}

// What components write when told of the pause is on disk before the game sleeps.
TEST(ApplicationPause, PauseNoticesAreSavedAtOnce) {
  ScratchContent content;
  auto engine = MakeEngine(content.root());
  struct Writer : Component {
    void OnApplicationPause(bool paused) override {
      if (paused) engine().prefs().SetString("ExitTime", "42");
    }
  };
  engine->CreateObject("W")->AddComponent<Writer>();
  engine->RunFrame(kFrame);
  engine->SetApplicationPaused(true);
  EXPECT_FALSE(engine->prefs().HasUnsavedChanges());
}

}  // namespace
}  // namespace rampline::engine::testing
