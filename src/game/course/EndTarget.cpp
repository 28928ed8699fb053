/*
 * Answers the first "Player" contact with an impact pulse and TargetHit, then ignores the rest; a
 * vertical target also removes itself.
 */
#include "game/course/EndTarget.h"

#include "engine/Engine.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

void EndTarget::OnTriggerEnter(const engine::TriggerContact& other) {
  if (other.otherTag != "Player" || passed) return;
  GameControllerScript::RigidImpactPulse();
  if (gcScript) gcScript->TargetHit();
  passed = true;
  if (isVertical) engine().Destroy(&sceneObject());
}

}  // namespace rampline::game
