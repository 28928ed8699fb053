#include "game/course/RampMissed.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

void RampMissed::OnCreate() {
  if (gameController) return;
  if (engine::SceneObject* holder = engine().FindWithTag("GameController")) {
    gameController = holder->GetComponent<GameControllerScript>();
  }
}

void RampMissed::OnTriggerEnter(const engine::TriggerContact& other) {
  if (other.otherTag != "Player" || !gameController) return;
  GameControllerScript& level = *gameController;
  // Several car colliders enter one after another, and the run may already be over:
  // the end screen (and its analytics) must come once.
  if (level._endScreen) return;
  if (level._newCarUnlocked) {
    // A car was reached on the way: its screen comes first, at the next frame. The
    // end screen at once would skip it, and the broken marker never shows again on
    // this stage: the car the player won (free, the first time) would be lost.
    level._endCountdown = true;
    level._endTime = 0.f;
    return;
  }
  level.ShowEndScreen();
}

}  // namespace rampline::game
