#pragma once
// The sound of a fireworks particle object (a broken unlock marker's "Fireworks"):
// one burst sound per particle lifetime while the particle system exists, the
// first at once.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/render/ParticleSystem.h"

namespace rampline::game {

class FireworksSoundEffect : public engine::Component {
 public:
  float timeDelay = 0.f;  // seconds to the next burst sound
  engine::Handle<engine::render::ParticleSystem> particles;

  void OnFirstFrame() override;
  void OnFrame() override;

  int soundsPlayed() const { return _soundsPlayed; }

 private:
  int _soundsPlayed = 0;
};

}  // namespace rampline::game
