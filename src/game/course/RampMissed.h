#pragma once
// A trigger beside or below the start ramp: a car that falls into it has missed
// the launcher, and the run ends at once, without the end countdown.
#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::game {

class GameControllerScript;

class RampMissed : public engine::Component {
 public:
  // May be set in the scene; otherwise the controller of the "GameController" object.
  engine::Handle<GameControllerScript> gameController;

  void OnCreate() override;
  void OnTriggerEnter(const engine::TriggerContact& other) override;
};

}  // namespace rampline::game
