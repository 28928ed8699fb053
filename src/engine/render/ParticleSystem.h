#pragma once
// Particles simulated on the CPU once a frame (after the late callbacks) and drawn
// as camera-facing quads. Emits `rateOverTime` particles a second while playing
// and emission is enabled; Emit(n) bursts regardless. Each particle lives
// `startLifetime` seconds, starts at `startSpeed` in a cone around the object's
// +Z axis, falls by `gravityModifier` times gravity, and fades from startColor to
// endColor.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Math.h"
#include "engine/render/Material.h"

namespace rampline::engine::render {

enum class ParticleSpace { World, Local };

struct Particle {
  Vec3 position{0.f};  // world space, or the object's local space for Local systems
  Vec3 velocity{0.f};
  float age = 0.f;
  float lifetime = 1.f;
  float size = 1.f;
};

class ParticleSystem : public Component {
 public:
  // Authored values.
  bool playOnAwake = true;
  bool looping = true;
  float duration = 5.f;       // one cycle; a non-looping system stops emitting after it
  float startLifetime = 1.f;  // seconds
  float startSpeed = 5.f;     // units a second
  float startSize = 0.3f;     // world units
  float rateOverTime = 10.f;  // particles a second
  float gravityModifier = 0.f;
  float coneAngle = 25.f;   // degrees around +Z; 0 emits straight ahead
  float shapeRadius = 0.f;  // emission from a disc of this radius
  int maxParticles = 1000;
  Color startColor{1.f, 1.f, 1.f, 1.f};
  Color endColor{1.f, 1.f, 1.f, 0.f};  // colour at the end of a particle's life
  float endSize = -1.f;                // < 0: keep startSize
  ParticleSpace simulationSpace = ParticleSpace::World;
  MaterialPtr material;  // texture and tint of the quads; null: soft white dots

  // Emission control.
  void Play();
  void Stop() { Stop(false); }  // stops emitting; live particles finish
  void Stop(bool clear);        // ... or vanish at once when `clear`
  void Clear();
  void Pause() { paused_ = true; }
  void Emit(int count);
  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const {
    return isPlaying() && emissionEnabled && (looping || time_ < duration);
  }
  bool emissionEnabled = true;
  void SetEmissionEnabled(bool on) { emissionEnabled = on; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // True once no particle is alive and nothing more will be emitted.
  bool IsAlive() const { return !particles_.empty() || isEmitting(); }

  // Advances by dt seconds (the renderer calls it once a frame with scaled time).
  void Simulate(float dt);
  // A particle's colour and size at its age.
  Color ColorAt(const Particle& p) const;
  float SizeAt(const Particle& p) const;
  // World position of a particle (Local systems follow their object).
  Vec3 WorldPosition(const Particle& p) const;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override { Stop(true); }

 private:
  void Spawn();
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0.f;       // into the current cycle
  float emitCarry_ = 0.f;  // fractional particles owed by the rate
  std::vector<Particle> particles_;
};

}  // namespace rampline::engine::render

namespace rampline::engine {
template <>
struct EnumNames<render::ParticleSpace> {
  static constexpr std::array<std::pair<const char*, render::ParticleSpace>, 2> kNames{{
      {"World", render::ParticleSpace::World},
      {"Local", render::ParticleSpace::Local},
  }};
};
}  // namespace rampline::engine
