#pragma once
// The score trigger of an obstacle: counts once per attempt when the car's score
// box passes through it.
#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::game {

class GameControllerScript;

class ObstacleScript : public engine::Component {
 public:
  engine::Handle<GameControllerScript> gcScript;
  bool passed = false;

  void OnTriggerEnter(const engine::TriggerContact& other) override;
};

}  // namespace rampline::game
