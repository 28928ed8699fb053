#pragma once
// A spinning arrow that bobs 0.75 units up and down (a 2 s cycle, game time)
// above where the player should look.
#include "engine/Component.h"

namespace rampline::game {

class ArrowScript : public engine::Component {
 public:
  float _moveAmplitude = 0.75f;
  float _currentDisplacement = 0.f;
  float _dir = 1.f;
  float _rotationSpeed = 180.f;  // degrees per second about z

  void OnFrame() override;
};

}  // namespace rampline::game
