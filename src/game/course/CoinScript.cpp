/*
 * Spins the coin by half a turn per real second and lets the first "Player" contact alone destroy
 * it and report to the level.
 */
#include "game/course/CoinScript.h"

#include "engine/Engine.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

void CoinScript::OnFrame() {
  transform().Rotate(engine::Vec3(0.f, 0.f, 180.f * engine().time().unscaledDeltaTime()));
}

void CoinScript::OnTriggerEnter(const engine::TriggerContact& other) {
  if (other.otherTag != "Player" || _collected) return;
  _collected = true;
  engine().Destroy(&sceneObject());
  if (gc) gc->CoinCollected();
}

}  // namespace rampline::game
