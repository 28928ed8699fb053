// Content types of the four level variants. Each inherits the base controller's
// field and method tables, so the scenes wire them the same way.
#include "engine/ComponentRegistry.h"
#include "game/level/GameControllerScript.h"
#include "game/level/variants/CyberpunkGameController.h"
#include "game/level/variants/HorizontalGameController.h"
#include "game/level/variants/RampGameController.h"
#include "game/level/variants/VerticalGameController.h"

namespace rampline::game {

// Content can set only the fields listed here and the inherited ones. Handles such as _boostCar,
// _launcher and _ramp are left out because the controllers fill them at run time.
void RegisterVariantTypes() {
  auto& registry = engine::ComponentRegistry::Global();
  // obstaclesVariant is a list indexed by car variant, while bonusLevel is the single template
  // that replaces that choice on bonus levels.
  registry.Register<RampGameController>("RampGameController")
      .Inherits<GameControllerScript>()
      .Field("obstaclesVariant", &RampGameController::obstaclesVariant)
      .Field("spawnPoint", &RampGameController::spawnPoint)
      .Field("bonusLevel", &RampGameController::bonusLevel)
      .Field("ramp", &RampGameController::ramp);
  registry.Register<VerticalGameController>("VerticalGameController")
      .Inherits<GameControllerScript>()
      .Field("rampVariant", &VerticalGameController::rampVariant)
      .Field("spawnPoint", &VerticalGameController::spawnPoint);
  // No course template is listed, since the pieces come from the builder on `ramp`; a scene that
  // leaves `ramp` unset gets no course.
  registry.Register<HorizontalGameController>("HorizontalGameController")
      .Inherits<GameControllerScript>()
      .Field("ramp", &HorizontalGameController::ramp)
      .Field("spawnPoint", &HorizontalGameController::spawnPoint);
  // Has no spawnPoint, because its CreateCar uses a fixed position. `barrier` may stay unset; the
  // barrier test is then skipped.
  registry.Register<CyberpunkGameController>("CyberpunkGameController")
      .Inherits<GameControllerScript>()
      .Field("rampVariant", &CyberpunkGameController::rampVariant)
      .Field("barrier", &CyberpunkGameController::barrier);
}

}  // namespace rampline::game
