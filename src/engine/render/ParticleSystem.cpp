/*
 * Runs a particle system on the CPU. Play() and Stop() only set state; Simulate() does the work of
 * a step: it ages and moves the living particles, removes the expired ones, then turns the
 * emission rate into whole particles through Emit() and Spawn(). New particles are added after the
 * move, so they start at age 0 and first move in the next step. ColorAt(), SizeAt() and
 * WorldPosition() derive what is drawn from a particle without changing it.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Transform.h"

namespace rampline::engine::render {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kDegToRad = 3.14159265358979f / 180.f;
}  // namespace

void ParticleSystem::OnCreate() {
  if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
  // Re-enabled systems that play on awake start a fresh cycle.
  if (playOnAwake && !playing_) Play();
}

void ParticleSystem::Play() {
  // A call during an emitting cycle leaves the clock and the owed fraction alone; otherwise both
  // restart from zero. Live particles stay in either case.
  if (!playing_ || !isEmitting()) {
    time_ = 0.f;
    emitCarry_ = 0.f;
  }
  playing_ = true;
  paused_ = false;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  paused_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Spawn() {
  // At the limit new particles are dropped and older ones are kept. A negative limit counts as 0.
  if (static_cast<int>(particles_.size()) >= std::max(maxParticles, 0)) return;
  Random& rng = engine().random();
  // Direction in a cone around +Z, start point on a disc across it.
  const float spread = std::clamp(coneAngle, 0.f, 180.f) * kDegToRad;
  // Picking the cosine evenly, not the angle, spreads directions evenly over the cone instead of
  // crowding its axis. For a coneAngle of 90, a random value of 0.5 gives acos(0.5), a tilt of 60
  // degrees.
  const float tilt = std::acos(1.f - rng.Value() * (1.f - std::cos(spread)));
  const float spin = rng.Range(0.f, 2.f * 3.14159265f);
  const Vec3 localDir{std::sin(tilt) * std::cos(spin), std::sin(tilt) * std::sin(spin),
                      std::cos(tilt)};
  // The square root evens out the density over the disc: a value of 0.25 lands at half the radius,
  // which encloses a quarter of the area.
  const float r = shapeRadius * std::sqrt(rng.Value());
  const float around = rng.Range(0.f, 2.f * 3.14159265f);
  const Vec3 localPos{r * std::cos(around), r * std::sin(around), 0.f};

  Particle p;
  // The floor keeps age / lifetime from dividing by zero.
  p.lifetime = std::max(startLifetime, 1e-3f);
  p.size = startSize;
  if (simulationSpace == ParticleSpace::World) {
    const Transform& t = transform();
    p.position = t.TransformPoint(localPos);
    p.velocity = t.TransformDirection(localDir) * startSpeed;
  } else {
    p.position = localPos;
    p.velocity = localDir * startSpeed;
  }
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0.f || paused_) return;
  // Age and move the living.
  Vec3 gravity{0.f, -kGravity * gravityModifier, 0.f};
  if (simulationSpace == ParticleSpace::Local)
    gravity = transform().InverseTransformDirection(gravity);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  // Done before emitting, so expired particles make room under maxParticles.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  // Emit by rate: whole particles now, the fraction carried to the next frame.
  if (!playing_) return;
  float emitTime = dt;
  // Only the part of the step before the end counts: with duration 5, time 4.9 and dt 0.25,
  // emission runs for 0.1 seconds.
  if (!looping) emitTime = std::max(0.f, std::min(dt, duration - time_));
  time_ += dt;
  if (looping && duration > 0.f && time_ >= duration) time_ = std::fmod(time_, duration);
  if (!emissionEnabled) return;
  // At 10 a second and steps of 0.016, each step adds 0.16; the seventh reaches 1.12, emits one
  // particle and carries 0.12.
  emitCarry_ += std::max(rateOverTime, 0.f) * emitTime;
  const int whole = static_cast<int>(emitCarry_);
  emitCarry_ -= static_cast<float>(whole);
  Emit(whole);
  if (!looping && time_ >= duration && particles_.empty()) playing_ = false;
}

Color ParticleSystem::ColorAt(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
  return Color{Lerp(startColor.r, endColor.r, t), Lerp(startColor.g, endColor.g, t),
               Lerp(startColor.b, endColor.b, t), Lerp(startColor.a, endColor.a, t)};
}

float ParticleSystem::SizeAt(const Particle& p) const {
  if (endSize < 0.f) return p.size;
  return Lerp(p.size, endSize, p.age / p.lifetime);
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  return simulationSpace == ParticleSpace::World ? p.position
                                                 : transform().TransformPoint(p.position);
}

}  // namespace rampline::engine::render
