#pragma once
// Breathes its rectangle between 1 and 1.2 times its size, in real time, so it
// keeps pulsing behind a paused game (a "tap to start" prompt).
#include "engine/Component.h"

namespace rampline::game {

class PulsingScript : public engine::Component {
 public:
  float _currentMult = 1.f;
  float _speed = 0.25f;  // scale per second
  float _dir = 1.f;

  void OnFrame() override;
};

}  // namespace rampline::game
