/*
 * Wraps one Bullet rigid body as a component: calls convert vectors and pass straight to that
 * body, while the world does the stepping and shape building. Enabling registers with the world;
 * disabling and destruction both unregister, guarded by the world pointer. Readers that depend on
 * collider layout first let the world settle its pending structure. Velocity, force and torque
 * calls do nothing on a kinematic body and otherwise wake it, whereas move targets are only
 * stored.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/Engine.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace rampline::engine::physics {

// Bullet gets an empty shape and placeholder mass and inertia, so the body exists and takes calls
// before any collider is attached. The user pointer leads from the Bullet object back to this
// component through ref_, whose address must therefore stay fixed.
Rigidbody::Rigidbody() : emptyShape_(std::make_unique<btEmptyShape>()) {
  btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, emptyShape_.get(),
                                                btVector3(0.1f, 0.1f, 0.1f));
  info.m_friction = 0.6f;
  info.m_linearDamping = 0.f;  // drag is ours (see the header)
  info.m_angularDamping = 0.f;
  body_ = std::make_unique<btRigidBody>(info);
  ref_.body = this;
  body_->setUserPointer(&ref_);
}

Rigidbody::~Rigidbody() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::Get(engine())) world->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->RemoveBody(*this);
}

bool Rigidbody::Dynamic() const { return !isKinematic; }

void Rigidbody::Settle() const {
  if (world_) world_->EnsureStructure();
}

Vec3 Rigidbody::centerOfMass() const {
  Settle();
  return centerOfMass_;
}

void Rigidbody::Wake() {
  if (Dynamic()) body_->activate(true);
}

// Multiplier per world axis, 0 where frozen and 1 where free. Applying it on reads as well as
// writes makes a newly set constraint show at once, before the next step.
Vec3 Rigidbody::FrozenLinearMask() const {
  using C = RigidbodyConstraints;
  return Vec3(HasFlag(constraints, C::FreezePositionX) ? 0.f : 1.f,
              HasFlag(constraints, C::FreezePositionY) ? 0.f : 1.f,
              HasFlag(constraints, C::FreezePositionZ) ? 0.f : 1.f);
}

Vec3 Rigidbody::FrozenAngularMask() const {
  using C = RigidbodyConstraints;
  return Vec3(HasFlag(constraints, C::FreezeRotationX) ? 0.f : 1.f,
              HasFlag(constraints, C::FreezeRotationY) ? 0.f : 1.f,
              HasFlag(constraints, C::FreezeRotationZ) ? 0.f : 1.f);
}

Vec3 Rigidbody::velocity() const { return ToVec(body_->getLinearVelocity()) * FrozenLinearMask(); }

void Rigidbody::SetVelocity(const Vec3& v) {
  if (isKinematic) return;
  body_->setLinearVelocity(ToBt(v * FrozenLinearMask()));
  Wake();
}

Vec3 Rigidbody::angularVelocity() const {
  return ToVec(body_->getAngularVelocity()) * FrozenAngularMask();
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (isKinematic) return;
  body_->setAngularVelocity(ToBt(w * FrozenAngularMask()));
  Wake();
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
  const btVector3 rel = ToBt(worldPoint) - body_->getCenterOfMassPosition();
  return ToVec(body_->getVelocityInLocalPoint(rel));
}

// With a world the compound is rebuilt immediately; without one the dirty flag keeps the request.
void Rigidbody::SetCenterOfMass(const Vec3& local) {
  centerOfMass_ = local;
  centerOfMassSet_ = true;
  compoundDirty_ = true;
  if (world_) world_->RebuildCompound(*this);
}

void Rigidbody::ResetCenterOfMass() {
  centerOfMassSet_ = false;
  compoundDirty_ = true;
  if (world_) world_->RebuildCompound(*this);
}

Vec3 Rigidbody::worldCenterOfMass() const {
  Settle();
  return ToVec(body_->getCenterOfMassPosition());
}

// inertia_ is held per unit of mass, so 0.4 on an axis with mass 10 gives 4. The floor keeps a
// zero or negative mass from producing a zero or negative tensor.
Vec3 Rigidbody::inertiaTensor() const {
  Settle();
  return inertia_ * std::max(mass, 1e-7f);
}

// Bullet's transform sits at the centre of mass, so the rotated offset is taken off to get the
// object origin. Unrotated, a centre at height 1 with an offset of -0.5 puts the origin at 1.5.
Vec3 Rigidbody::position() const {
  const btTransform& t = body_->getWorldTransform();
  return ToVec(t.getOrigin()) - ToQuat(t.getRotation()) * comOffset_;
}

Quat Rigidbody::rotation() const { return ToQuat(body_->getWorldTransform().getRotation()); }

void Rigidbody::MovePosition(const Vec3& p) {
  targetPosition_ = p;
  hasTargetPosition_ = true;
}

void Rigidbody::MoveRotation(const Quat& q) {
  targetRotation_ = glm::normalize(q);
  hasTargetRotation_ = true;
}

// Forces accumulate until the step, while impulses change velocity at once. Bullet divides both by
// mass, so the two mass-independent modes multiply by it first: at mass 2, a velocity change of 3
// becomes an impulse of 6. A null relativePoint acts at the centre of mass and adds no spin.
void Rigidbody::ApplyLinear(const Vec3& value, ForceMode mode, const Vec3* relativePoint) {
  if (isKinematic) return;
  const btVector3 v = ToBt(value);
  const float m = std::max(mass, 1e-7f);
  const btVector3 rel = relativePoint ? ToBt(*relativePoint) : btVector3(0, 0, 0);
  switch (mode) {
    case ForceMode::Force:
      body_->applyForce(v, rel);
      break;
    case ForceMode::Acceleration:
      body_->applyForce(v * m, rel);
      break;
    case ForceMode::Impulse:
      body_->applyImpulse(v, rel);
      break;
    case ForceMode::VelocityChange:
      body_->applyImpulse(v * m, rel);
      break;
  }
  Wake();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) { ApplyLinear(force, mode, nullptr); }

void Rigidbody::AddRelativeForce(const Vec3& localForce, ForceMode mode) {
  ApplyLinear(rotation() * localForce, mode, nullptr);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode) {
  // The lever arm is measured from the centre of mass, which a pending collider change could still
  // shift.
  Settle();
  const Vec3 rel = worldPosition - ToVec(body_->getCenterOfMassPosition());
  ApplyLinear(force, mode, &rel);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (isKinematic) return;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      body_->applyTorque(t);
      break;
    case ForceMode::Impulse:
      body_->applyTorqueImpulse(t);
      break;
    case ForceMode::Acceleration:
      // Angular acceleration whatever the inertia: as a torque through the inertia tensor.
      {
        // Rotates the acceleration into body axes, scales it by the diagonal inertia and rotates
        // it back, giving the torque that Bullet's inverse inertia then cancels.
        const btMatrix3x3 r(body_->getWorldTransform().getRotation());
        body_->applyTorque(r.scaled(body_->getLocalInertia()) * r.transpose() * t);
      }
      break;
    case ForceMode::VelocityChange:
      // Setting the velocity directly bypasses the angular factor that Bullet's torque calls
      // apply, so it is multiplied in here.
      body_->setAngularVelocity(body_->getAngularVelocity() + t * body_->getAngularFactor());
      break;
  }
  Wake();
}

void Rigidbody::AddRelativeTorque(const Vec3& localTorque, ForceMode mode) {
  AddTorque(rotation() * localTorque, mode);
}

void Rigidbody::Sleep() {
  if (isKinematic) return;
  // Velocities are cleared first so that the body doesn't resume its old motion on waking.
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() { Wake(); }

bool Rigidbody::IsSleeping() const { return !isKinematic && !body_->isActive(); }

}  // namespace rampline::engine::physics
