#pragma once
// A trigger at the far end of a ramp course: tells the ramp level that a ramp car
// got there (the level keeps the flag; nothing reads it yet).
#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::game {

class RampGameController;

class RampFinisher : public engine::Component {
 public:
  engine::Handle<RampGameController> _rampGameController;

  void Initialize(RampGameController* rgc);
  void OnTriggerEnter(const engine::TriggerContact& other) override;
};

}  // namespace rampline::game
