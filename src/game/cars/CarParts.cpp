/*
 * Stateless helpers that the car controllers call with their own objects. For each wheel, the
 * launch cars first place the visible model on the ground and then spin it, both from the wheel
 * collider's state. The remaining helpers test touches and launcher markers, limit sideways speed
 * at a contact and switch off contacts between car and ramp.
 */
#include "game/cars/CarParts.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WheelCollider.h"
#include "game/course/RampLauncher.h"

namespace rampline::game {

using engine::physics::PhysicsWorld;

bool CarriesLauncher(const engine::SceneObject& object) {
  return object.GetComponent<RampLauncher>() != nullptr;
}

bool TouchIsOver(const engine::Touch& touch) {
  return touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
}

void PlaceWheelModelOnGround(const engine::SceneObject& car,
                             const engine::physics::WheelCollider& wheel,
                             engine::SceneObject* model) {
  if (!model) return;
  const engine::Transform& t = wheel.sceneObject().transform();
  const engine::Vec3 centre = t.TransformPoint(wheel.center);
  const engine::Vec3 up = t.up();
  const float scaleY = car.transform().lossyScale().y;
  // The fully hanging position, kept when nothing is hit. With suspension 0.2, radius 0.35 and
  // scale 1, the ray is 0.55 long: ground 0.4 below the centre puts the wheel 0.05 below it, and
  // ground at the very end of the ray gives 0.2, the same as hanging, so the wheel does not jump.
  engine::Vec3 place = centre - up * wheel.suspensionDistance * scaleY;
  if (PhysicsWorld* world = PhysicsWorld::Get(car.engine())) {
    const float length = (wheel.suspensionDistance + wheel.radius) * scaleY;
    // The nearest hit past the car's own body is what the walk below finds, without
    // listing every hit; the walk stays for what is not part of that body.
    engine::physics::RaycastHit ground;
    const auto* body = car.GetComponent<engine::physics::Rigidbody>();
    const bool hitGround =
        body && world->RaycastIgnoring(body, centre, -up, ground, length, engine::physics::kAllLayers,
                                       engine::physics::QueryTriggerInteraction::Ignore);
    const engine::SceneObject* groundObject = hitGround ? ground.object.get() : nullptr;
    // The single ray settles it when it misses or meets something outside the car. A hit without
    // an object, or on the car or its children, falls through to the walk, as does a car without a
    // Rigidbody.
    if (body && (!hitGround || (groundObject && groundObject != &car && !groundObject->IsChildOf(&car)))) {
      if (hitGround) place = ground.point + up * wheel.radius * scaleY;
      model->transform().SetPosition(place);
      return;
    }
    // The first hit outside the car wins, so the result depends on the order of this list.
    for (const auto& hit : world->RaycastAll(centre, -up, length, engine::physics::kAllLayers,
                                             engine::physics::QueryTriggerInteraction::Ignore)) {
      const engine::SceneObject* other = hit.object.get();
      if (!other || other == &car || other->IsChildOf(&car)) continue;
      place = hit.point + up * wheel.radius * scaleY;
      break;
    }
  }
  model->transform().SetPosition(place);
}

void SpinWheelModel(const engine::physics::WheelCollider& wheel, engine::SceneObject* model,
                    float wheelRotation) {
  if (!model) return;
  const engine::Quat rotation = wheel.sceneObject().transform().rotation();
  // The rotation is set outright, not added to the last one, so wheelRotation must be the
  // accumulated angle.
  model->transform().SetRotation(rotation * engine::QuatFromEulerDegrees(engine::Vec3(
                                                wheelRotation, wheel.steerAngle, rotation.z)));
}

// Only x is limited: -3.2 becomes -1, while y and z pass through.
engine::Vec3 ClampSidewaysSpeed(engine::Vec3 velocity) {
  if (velocity.x >= 1.f) velocity.x = 1.f;
  if (velocity.x <= -1.f) velocity.x = -1.f;
  return velocity;
}

void IgnoreRampContacts(engine::SceneObject& car, engine::SceneObject& ramp, bool solidOnly) {
  auto* rampCollider = ramp.GetComponent<engine::physics::Collider>();
  PhysicsWorld* world = PhysicsWorld::Get(car.engine());
  if (!rampCollider || !world) return;
  auto ignore = [&](engine::physics::Collider* c) {
    if (solidOnly && c->isTrigger) return;
    world->IgnoreCollision(rampCollider, c);
  };
  // Wheel colliders are not gathered, so the wheels can still drive on the ramp.
  for (auto* c : car.GetComponentsInChildren<engine::physics::BoxCollider>(true)) ignore(c);
  for (auto* c : car.GetComponentsInChildren<engine::physics::MeshCollider>(true)) ignore(c);
}

}  // namespace rampline::game
