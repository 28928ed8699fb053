#pragma once
// Steps the three boost-car levels (ramp, vertical, horizontal) share: making the
// car at the spawn point, handing it to the player at the start, releasing it at
// the launcher, and the end tests every variant uses.
#include "engine/Math.h"
#include "engine/Template.h"

namespace rampline::engine {
class SceneObject;
namespace physics {
class Rigidbody;
}
}  // namespace rampline::engine

namespace rampline::game {

class BoostCarController;
class GameControllerScript;

// Makes the level's car from the chosen template at `at` (the template's own
// rotation), wires it to the level and its start `ramp`, locks it sideways and
// points the camera at it. Null (after an error line) when there is no car.
BoostCarController* CreateBoostCar(GameControllerScript& level, const engine::Vec3& at,
                                   engine::SceneObject* ramp);

// At the start of the run: control and the turbo bar (the tutorial bar goes first
// when `hideTutorial`).
void HandBoostCarToPlayer(GameControllerScript& level, BoostCarController* car, bool hideTutorial);

// At the launcher: every constraint of the body goes, and the player's control.
void ReleaseBoostCar(BoostCarController* car);

// Moves slower than 1 unit a second.
bool NearlyStopped(const engine::physics::Rigidbody* body);

// Starts the end countdown unless it runs already.
void StartEndCountdown(GameControllerScript& level);

// Distance down the course (along -z) from `start`: the best so far while the car
// is past the start, 0 whenever it is back behind it.
float DistanceAlongMinusZ(float score, float carZ, float start);

}  // namespace rampline::game
