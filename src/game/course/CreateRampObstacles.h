#pragma once
// The course builder of the horizontal level: lays the obstacles down the course
// from the start ramp it sits on, then places the end ramp and the barrier past it.
// The horizontal level calls CreateRamps from its Init.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"

namespace rampline::game {

class GameControllerScript;

class CreateRampObstacles : public engine::Component {
 public:
  // Set in the scene.
  engine::Handle<engine::SceneObject> barrier;       // past it the run ends
  std::vector<engine::TemplateRef> obstaclePrefabs;  // used in turn on normal levels
  engine::Handle<engine::SceneObject> endRamp;
  engine::TemplateRef bonusLevelPrefab;
  float firstTargetOffset = 15.f;
  float targetOffset = 8.f;
  float lastTargetOffset = 17.5f;
  float angleRange = 30.f;  // degrees of random turn either way

  // `stageId` is the stage in cycle; the copies report to `script`.
  void CreateRamps(int stageId, GameControllerScript* script, int carVariant);

  // The obstacle copies of the last CreateRamps, in course order.
  const std::vector<engine::Handle<engine::SceneObject>>& placed() const { return _placed; }

 private:
  std::vector<engine::Handle<engine::SceneObject>> _placed;
};

}  // namespace rampline::game
