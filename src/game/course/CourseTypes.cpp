// Content types of the course objects: coins, obstacles, the end target, the
// launcher, finisher and ramp-missed triggers, the horizontal course builder, the
// unlock markers, the sun and the fireworks sound.
#include "engine/ComponentRegistry.h"
#include "game/course/CoinScript.h"
#include "game/course/CreateRampObstacles.h"
#include "game/course/EndTarget.h"
#include "game/course/FireworksSoundEffect.h"
#include "game/course/LightPresetSwapper.h"
#include "game/course/NewCarUnlockScript.h"
#include "game/course/ObstacleScript.h"
#include "game/course/RampFinisher.h"
#include "game/course/RampLauncher.h"
#include "game/course/RampMissed.h"
#include "game/level/GameControllerScript.h"
#include "game/level/variants/RampGameController.h"

namespace rampline::game {

// Makes the course components known to the registry under text names. These strings are separate
// from the C++ names, so renaming a member here does not rename it for whoever looks it up by
// text. State that is left out, such as a coin's _collected or the list of placed obstacles,
// cannot be set through the registry.
void RegisterCourseTypes() {
  auto& registry = engine::ComponentRegistry::Global();
  registry.Register<CoinScript>("CoinScript").Field("gc", &CoinScript::gc);
  registry.Register<ObstacleScript>("ObstacleScript")
      .Field("gcScript", &ObstacleScript::gcScript)
      .Field("passed", &ObstacleScript::passed);
  // The level fills gcScript at its first frame, and passed set to true beforehand makes the
  // target ignore every hit.
  registry.Register<EndTarget>("EndTarget")
      .Field("gcScript", &EndTarget::gcScript)
      .Field("isVertical", &EndTarget::isVertical)
      .Field("passed", &EndTarget::passed);
  // Registered by name alone, with no fields or methods to reach through the registry.
  registry.Register<RampLauncher>("RampLauncher");
  registry.Register<RampFinisher>("RampFinisher")
      .Field("_rampGameController", &RampFinisher::_rampGameController);
  registry.Register<RampMissed>("RampMissed").Field("gameController", &RampMissed::gameController);
  // The four distances and angles set here apply to normal stages; CreateRamps replaces them with
  // its own numbers on a bonus stage.
  registry.Register<CreateRampObstacles>("CreateRampObstacles")
      .Field("barrier", &CreateRampObstacles::barrier)
      .Field("obstaclePrefabs", &CreateRampObstacles::obstaclePrefabs)
      .Field("endRamp", &CreateRampObstacles::endRamp)
      .Field("bonusLevelPrefab", &CreateRampObstacles::bonusLevelPrefab)
      .Field("firstTargetOffset", &CreateRampObstacles::firstTargetOffset)
      .Field("targetOffset", &CreateRampObstacles::targetOffset)
      .Field("lastTargetOffset", &CreateRampObstacles::lastTargetOffset)
      .Field("angleRange", &CreateRampObstacles::angleRange);
  // The saveName given here is only the beginning of the key: Init appends the stage and car
  // numbers to it.
  registry.Register<NewCarUnlockScript>("NewCarUnlockScript")
      .Field("gameController", &NewCarUnlockScript::gameController)
      .Field("CarId", &NewCarUnlockScript::CarId)
      .Field("carModel", &NewCarUnlockScript::carModel)
      .Field("carOffset", &NewCarUnlockScript::carOffset)
      .Field("isLastUnlock", &NewCarUnlockScript::isLastUnlock)
      .Field("saveName", &NewCarUnlockScript::saveName)
      .Method("TryToUnlockCar", &NewCarUnlockScript::TryToUnlockCar);
  // Only the method is registered; the preset colours and the shadow strength stay as the code has
  // them.
  registry.Register<LightPresetSwapper>("LightPresetSwapper")
      .Method("SwapLightPreset", &LightPresetSwapper::SwapLightPreset);
  // A value given for particles lasts until the first frame, when the component looks the system
  // up on its own object.
  registry.Register<FireworksSoundEffect>("FireworksSoundEffect")
      .Field("timeDelay", &FireworksSoundEffect::timeDelay)
      .Field("particles", &FireworksSoundEffect::particles);
}

}  // namespace rampline::game
