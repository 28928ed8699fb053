#pragma once
// A coin of a coin trail: spins (also while the game is frozen) and reports itself
// to the level when the car touches it.
#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::game {

class GameControllerScript;

class CoinScript : public engine::Component {
 public:
  engine::Handle<GameControllerScript> gc;  // set when the trail is placed

  void OnFrame() override;
  void OnTriggerEnter(const engine::TriggerContact& other) override;

  bool collected() const { return _collected; }

 private:
  // The car carries several "Player" colliders; two of them can enter in the same
  // physics step, before the deferred destroy has removed the coin.
  bool _collected = false;
};

}  // namespace rampline::game
