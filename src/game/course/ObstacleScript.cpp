/*
 * Latches passed at the first score-box contact, so further colliders add no second pulse or
 * obstacle count.
 */
#include "game/course/ObstacleScript.h"

#include "game/level/GameControllerScript.h"

namespace rampline::game {

void ObstacleScript::OnTriggerEnter(const engine::TriggerContact& other) {
  if (other.otherTag != "ScoreBox" || passed) return;
  GameControllerScript::RigidImpactPulse();
  if (gcScript) gcScript->ObstaclePassed();
  passed = true;
}

}  // namespace rampline::game
