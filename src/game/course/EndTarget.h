#pragma once
// The target at the end of a course: hitting it wins the stage.
#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::game {

class GameControllerScript;

class EndTarget : public engine::Component {
 public:
  engine::Handle<GameControllerScript> gcScript;  // set by the level at its first frame
  bool isVertical = false;
  bool passed = false;

  void OnTriggerEnter(const engine::TriggerContact& other) override;
};

}  // namespace rampline::game
