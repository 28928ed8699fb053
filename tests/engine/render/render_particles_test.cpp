// Particle emission, lifetime and motion, simulated on the CPU by the renderer's
// late-frame step (null renderer: no GL needed).
#include <gtest/gtest.h>

#include "engine/ComponentRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "render_test_support.h"

namespace rampline::engine::render {
namespace {

using testing::MakeEngine;
using testing::RunFrames;
using testing::ScratchDir;

struct ParticleFixture {
  ParticleFixture() : engine(MakeEngine(ScratchDir("content"))) {
    InstallRenderer(*engine, RendererMode::Null, 64, 64);
  }
  ParticleSystem* Add(bool playOnAwake = true) {
    SceneObject* o = engine->CreateObject("fx");
    // Fields are set before the component is created, as a scene file would.
    auto component = std::make_unique<ParticleSystem>();
    component->playOnAwake = playOnAwake;
    auto* p =
        static_cast<ParticleSystem*>(o->AttachComponent(std::move(component), "ParticleSystem"));
    RunFrames(*engine, 1, 0.0);
    return p;
  }
  std::unique_ptr<Engine> engine;
};

// Rate times time are emitted; with a lifetime shorter than the run the count
// settles at rate times lifetime.
TEST(ParticleSystem, RateAndLifetimeSetTheCount) {
  struct Case {
    float rate, lifetime;
    int frames;
    int expected;
  };
  for (const Case& c : {Case{10.f, 5.f, 60, 10}, Case{30.f, 5.f, 30, 15}, Case{60.f, 0.5f, 120, 30},
                        Case{0.f, 1.f, 60, 0}}) {
    ParticleFixture f;
    ParticleSystem* p = f.Add();
    p->rateOverTime = c.rate;
    p->startLifetime = c.lifetime;
    RunFrames(*f.engine, c.frames);
    EXPECT_NEAR(p->particleCount(), c.expected, 1) << "rate " << c.rate << " life " << c.lifetime;
  }
}

TEST(ParticleSystem, BurstsRespectTheCapAndExpire) {
  ParticleFixture f;
  ParticleSystem* p = f.Add(false);
  p->maxParticles = 25;
  p->startLifetime = 0.5f;
  EXPECT_FALSE(p->isPlaying());
  p->Emit(10);
  EXPECT_EQ(p->particleCount(), 10) << "a burst needs no Play";
  p->Emit(40);
  EXPECT_EQ(p->particleCount(), 25);
  RunFrames(*f.engine, 20);  // 0.33 s
  EXPECT_EQ(p->particleCount(), 25);
  RunFrames(*f.engine, 12);  // past 0.5 s
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->IsAlive());
}

// Stop ends emission but lets the living finish; Stop(true) clears them; emission
// off keeps the system playing but silent; Play resumes.
TEST(ParticleSystem, PlayStopAndEmissionSwitch) {
  ParticleFixture f;
  ParticleSystem* p = f.Add();
  p->rateOverTime = 60.f;
  p->startLifetime = 1.f;
  EXPECT_TRUE(p->isPlaying());
  RunFrames(*f.engine, 30);
  const int live = p->particleCount();
  EXPECT_NEAR(live, 30, 1);
  p->Stop();
  EXPECT_FALSE(p->isPlaying());
  RunFrames(*f.engine, 10);
  EXPECT_EQ(p->particleCount(), live) << "no new particles, none old enough to die yet";
  RunFrames(*f.engine, 60);
  EXPECT_EQ(p->particleCount(), 0);

  p->Play();
  p->SetEmissionEnabled(false);
  RunFrames(*f.engine, 30);
  EXPECT_TRUE(p->isPlaying());
  EXPECT_EQ(p->particleCount(), 0);
  p->SetEmissionEnabled(true);
  RunFrames(*f.engine, 30);
  EXPECT_GT(p->particleCount(), 20);
  p->Stop(true);
  EXPECT_EQ(p->particleCount(), 0);
}

TEST(ParticleSystem, OneShotStopsAfterItsDuration) {
  ParticleFixture f;
  ParticleSystem* p = f.Add();
  p->looping = false;
  p->duration = 0.5f;
  p->rateOverTime = 20.f;
  p->startLifetime = 0.25f;
  RunFrames(*f.engine, 120);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->isPlaying());
}

// Paused game clock (time scale 0): particles freeze, like everything else in the scene.
TEST(ParticleSystem, FollowsScaledTime) {
  ParticleFixture f;
  ParticleSystem* p = f.Add();
  p->rateOverTime = 60.f;
  RunFrames(*f.engine, 10);
  const int before = p->particleCount();
  f.engine->time().SetTimeScale(0.f);
  RunFrames(*f.engine, 60);
  EXPECT_EQ(p->particleCount(), before);
}

TEST(ParticleSystem, MotionGravityColourAndSize) {
  ParticleFixture f;
  ParticleSystem* p = f.Add(false);
  p->coneAngle = 0.f;
  p->startSpeed = 2.f;
  p->gravityModifier = 1.f;
  p->startLifetime = 2.f;
  p->startColor = Color{1, 0, 0, 1};
  p->endColor = Color{0, 0, 1, 0};
  p->startSize = 1.f;
  p->endSize = 3.f;
  p->sceneObject().transform().SetPosition({1, 2, 3});
  p->Emit(1);
  RunFrames(*f.engine, 60);  // 1 s
  ASSERT_EQ(p->particleCount(), 1);
  const Particle& q = p->particles().front();
  EXPECT_NEAR(q.position.z, 3.f + 2.f, 0.05f) << "moves along +Z at startSpeed";
  EXPECT_NEAR(q.position.y, 2.f - 0.5f * 9.81f, 0.2f) << "falls with gravity";
  EXPECT_NEAR(q.position.x, 1.f, 1e-4f);
  const Color c = p->ColorAt(q);
  EXPECT_NEAR(c.r, 0.5f, 0.02f);
  EXPECT_NEAR(c.b, 0.5f, 0.02f);
  EXPECT_NEAR(c.a, 0.5f, 0.02f);
  EXPECT_NEAR(p->SizeAt(q), 2.f, 0.05f);
}

}  // namespace
}  // namespace rampline::engine::render

namespace rampline::engine::render {
namespace {

// Content (button wiring, event lists) drives particles by method name.
TEST(ParticleSystem, MethodsCallableByName) {
  ParticleFixture f;
  ParticleSystem* p = f.Add(false);
  const ComponentType* type = ComponentRegistry::Global().Find("ParticleSystem");
  ASSERT_NE(type, nullptr);
  auto call = [&](const char* method, const Json& arg) {
    const MethodInfo* m = type->FindMethod(method);
    ASSERT_NE(m, nullptr) << method;
    EXPECT_EQ(m->arity, arg.is_null() ? 0 : 1) << method;
    m->invoke(*p, arg);
  };
  call("Emit", 4);
  EXPECT_EQ(p->particleCount(), 4);
  call("Play", nullptr);
  EXPECT_TRUE(p->isPlaying());
  call("Stop", nullptr);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(p->particleCount(), 4) << "Stop lets the living finish";
  call("SetEmissionEnabled", false);
  EXPECT_FALSE(p->emissionEnabled);
  call("Clear", nullptr);
  EXPECT_EQ(p->particleCount(), 0);
}

}  // namespace
}  // namespace rampline::engine::render
