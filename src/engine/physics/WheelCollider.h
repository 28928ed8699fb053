#pragma once
// A car wheel on the nearest parent Rigidbody, simulated with a ray cast down
// its suspension every step: spring and damper hold the body up, the tyre turns
// motor and brake torque into forces along the ground through two friction
// curves (forward and sideways). The ray skips triggers and the car's own colliders.
//
// The wheel hangs from the object's position + center, along the object's -up,
// and rolls about the object's right axis; steerAngle turns it about up. The ray
// starts one radius above that point, so ground the point has sunk under still counts.
#include <memory>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

namespace rampline::engine::physics {

class WheelCollider : public Collider {
 public:
  WheelCollider() : Collider(Kind::Wheel) {}

  float radius = 0.5f;
  float suspensionDistance = 0.3f;  // travel, metres
  JointSpring suspensionSpring;
  float mass = 20.f;               // of the wheel: its spin inertia is mass × radius² / 2
  float wheelDampingRate = 0.25f;  // N·m per rad/s against the spin
  float motorTorque = 0.f;         // N·m, positive drives forward
  float brakeTorque = 0.f;         // N·m, never negative
  float steerAngle = 0.f;          // degrees about the wheel's up axis, positive turns right
  WheelFrictionCurve forwardFriction{0.4f, 1.f, 0.8f, 0.5f, 1.f};
  WheelFrictionCurve sidewaysFriction{0.2f, 1.f, 0.5f, 0.75f, 1.f};

  float rpm() const { return rpm_; }
  bool isGrounded() const { return grounded_; }
  // False (hit untouched) while the wheel is in the air.
  bool GetGroundHit(WheelHit& hit) const;
  // Where the visible wheel goes: centre and rotation (steer and spin included).
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  // Tyre sub-steps of the wheel's body: `stepsBelow` per physics step below
  // `speedThreshold` (m/s), `stepsAbove` above it. The last call on any wheel of a body wins.
  void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3&) override;
  std::array<float, 4> ShapeFields() const override { return {}; }
  float UnitVolume() const override { return 0.f; }

 private:
  friend class PhysicsWorld;
  // One physics step of every wheel on `body`: ray casts, suspension, tyre forces.
  static void StepVehicle(PhysicsWorld& world, Rigidbody& body, float dt);
  float SpinInertia() const;

  float angularVelocity_ = 0.f;  // spin, rad/s
  float spinAngle_ = 0.f;        // degrees, for the visible wheel
  float rpm_ = 0.f;
  bool grounded_ = false;
  float hitDistance_ = 0.f;  // from the hanging point to the ground; negative above it
  WheelHit hit_;
  float substepThreshold_ = 5.f;
  int stepsBelow_ = 5;
  int stepsAbove_ = 3;
  int substepsOrder_ = 0;  // which wheel of a body was configured last
};

}  // namespace rampline::engine::physics
