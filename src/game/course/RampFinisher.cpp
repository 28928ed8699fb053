/*
 * Sets the level's completion flag on contact with a ramp car, once Initialize has linked the
 * level.
 */
#include "game/course/RampFinisher.h"

#include "engine/SceneObject.h"
#include "game/cars/RampCarController.h"
#include "game/level/variants/RampGameController.h"

namespace rampline::game {

void RampFinisher::Initialize(RampGameController* rgc) { _rampGameController = rgc; }

void RampFinisher::OnTriggerEnter(const engine::TriggerContact& other) {
  engine::SceneObject* object = other.otherObject.get();
  // The contact may be a child part, so the car is sought among its parents.
  if (!object || !object->GetComponentInParent<RampCarController>()) return;
  if (_rampGameController) _rampGameController->gameCompleted = true;
}

}  // namespace rampline::game
