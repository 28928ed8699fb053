#pragma once
// A simulated body as a component: the object moves with it, its colliders and
// those of its children (down to the next Rigidbody) make its shape. Game code
// pushes it with forces and reads or writes its velocities; PhysicsWorld steps it.
//
// Drag is a per-step reduction, not Bullet's damping curve: before every step
// velocity *= max(0, 1 - drag * dt) and angular velocity *= max(0, 1 - angularDrag * dt).
// Constraints freeze world axes. Fields are read at every step, so a change made
// by game code (mass, isKinematic, useGravity, constraints) applies from the next step.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

class btCollisionShape;
class btCompoundShape;
class btRigidBody;

namespace rampline::engine::physics {

class WheelCollider;

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass = 1.f;           // kilograms
  float drag = 0.f;           // per second, linear
  float angularDrag = 0.05f;  // per second
  bool useGravity = true;
  bool isKinematic = false;  // moved by game code only (MovePosition or the transform)
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  float maxAngularVelocity = 7.f;  // radians per second

  // Velocities in world space. Frozen axes read and stay 0.
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vec3& w);
  // Velocity of a world point that moves with the body.
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;

  // Centre of mass in the object's local space: from the colliders (weighted by
  // volume) until set; ResetCenterOfMass goes back to that.
  Vec3 centerOfMass() const;
  void SetCenterOfMass(const Vec3& local);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;
  // Diagonal of the inertia tensor about the centre of mass (kg·m²).
  Vec3 inertiaTensor() const;

  // The body's placement as the simulation has it (the object's, after a step).
  Vec3 position() const;
  Quat rotation() const;
  // Kinematic bodies move there during the next step, pushing what they meet;
  // other bodies are placed there, keeping their velocities.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPosition,
                          ForceMode mode = ForceMode::Force);

  // Sleeping: a body at rest for a while stops being simulated until something
  // touches it, a force or velocity is applied, or WakeUp is called.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend class WheelCollider;
  bool Dynamic() const;
  // Brings a pending change of colliders into the body before it is read.
  void Settle() const;
  void Wake();
  void ApplyLinear(const Vec3& value, ForceMode mode, const Vec3* relativePoint);
  Vec3 FrozenLinearMask() const;
  Vec3 FrozenAngularMask() const;

  PhysicsWorld* world_ = nullptr;
  uint64_t id_ = 0;
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btCollisionShape> emptyShape_;
  detail::BulletRef ref_;
  bool inWorld_ = false;
  std::vector<Collider*> shapes_;    // compound children, in compound order
  std::vector<Collider*> triggers_;  // trigger colliders that follow the body
  std::vector<WheelCollider*> wheels_;
  bool compoundDirty_ = true;

  Vec3 centerOfMass_{0.f, 0.f, 0.f};
  bool centerOfMassSet_ = false;
  Vec3 comOffset_{0.f, 0.f, 0.f};  // centre of mass from the object origin, unscaled, object axes
  Vec3 inertia_{1.f, 1.f, 1.f};

  uint64_t syncedVersion_ = ~uint64_t{0};  // object transform version after our last write
  float builtMass_ = -1.f;
  bool builtKinematic_ = false;
  bool builtGravity_ = true;
  RigidbodyConstraints builtConstraints_ = RigidbodyConstraints::None;
  bool hasTargetPosition_ = false, hasTargetRotation_ = false;
  Vec3 targetPosition_{0.f, 0.f, 0.f};
  Quat targetRotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 preStepVelocity_{0.f, 0.f, 0.f};  // for contacts: the velocity before the solver
  Vec3 preStepCenter_{0.f, 0.f, 0.f};    // for sweeps: where the step started
  Quat preStepRotation_{1.f, 0.f, 0.f, 0.f};
  float sweepExtent_ = 0.f;
};

}  // namespace rampline::engine::physics
