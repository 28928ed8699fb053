/*
 * Carries a boost car through its run with free functions that keep no state of their own;
 * everything they change sits in the level or the car. CreateBoostCar makes the car without player
 * control, HandBoostCarToPlayer gives control at the start and ReleaseBoostCar takes it back at
 * the launcher. The remaining functions work out the distance, test for a standstill and start the
 * end countdown, and the hover-car level uses them too.
 */
#include "game/level/variants/BoostLevelSupport.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/BoostCarController.h"
#include "game/level/GameControllerScript.h"
#include "game/ui/TurboBar.h"
#include "game/ui/UIController.h"

namespace rampline::game {

using engine::physics::RigidbodyConstraints;

namespace {
constexpr float kMaxAngularSpeed = 10.f;
constexpr float kStoppedSpeed = 1.f;
}  // namespace

BoostCarController* CreateBoostCar(GameControllerScript& level, const engine::Vec3& at,
                                   engine::SceneObject* ramp) {
  engine::SceneObject* car = level.InstantiateCar(at);
  if (!car) return nullptr;
  auto* boostCar = car->GetComponent<BoostCarController>();
  if (!boostCar) {
    engine::EngineLog::Error("CreateCar: '" + car->name() + "' has no BoostCarController");
  } else {
    boostCar->Initialize(&level, ramp);
    boostCar->inputType = InputType::Mobile;
    boostCar->SetIsControllable(false);
    car->SetActive(true);
    // With sideways movement and two rotations frozen, the car can still move along y and z and
    // pitch about x, which keeps it in one upright plane until ReleaseBoostCar.
    if (boostCar->rigid) {
      boostCar->rigid->maxAngularVelocity = kMaxAngularSpeed;
      boostCar->rigid->constraints = RigidbodyConstraints::FreezePositionX |
                                     RigidbodyConstraints::FreezeRotationY |
                                     RigidbodyConstraints::FreezeRotationZ;
    }
    // The callback holds its own copy of the handle and tests it on every update, so it relies
    // neither on the `level` reference nor on a turbo bar being there.
    engine::Handle<UIController> ui = level.uiController;
    boostCar->SetBoostUpdateAction([ui](float fraction) {
      if (ui && ui->turboBar) ui->turboBar->SetBarPercent(fraction);
    });
  }
  // Also reached by a car without a BoostCarController: the camera follows it, yet the caller gets
  // null.
  level.FollowCarWithCameraAndBlink(*car);
  return boostCar;
}

void HandBoostCarToPlayer(GameControllerScript& level, BoostCarController* car, bool hideTutorial) {
  if (hideTutorial && level.uiController) level.uiController->HideTutorialBar();
  if (car) car->SetIsControllable(true);
  if (level.uiController && level.uiController->turboBar) level.uiController->turboBar->Show();
}

void ReleaseBoostCar(BoostCarController* car) {
  if (!car) return;
  if (car->rigid) car->rigid->constraints = RigidbodyConstraints::None;
  car->SetIsControllable(false);
}

// A missing body counts as moving, so it cannot start the countdown.
bool NearlyStopped(const engine::physics::Rigidbody* body) {
  return body && glm::length(body->velocity()) < kStoppedSpeed;
}

void StartEndCountdown(GameControllerScript& level) {
  // The end tests can hold on many checks in a row; without this guard each one would set _endTime
  // back to the full timeToEnd.
  if (level._endCountdown) return;
  level._endCountdown = true;
  level._endTime = level.timeToEnd;
}

// With start 10 and score 30, a car at z -25 gives 35; at z -15 it is only 25 away, so 30 stays;
// at z 12 the result is 0 and the earlier best is lost.
float DistanceAlongMinusZ(float score, float carZ, float start) {
  if (carZ < start) return std::max(score, std::fabs(carZ - start));
  return 0.f;
}

}  // namespace rampline::game
