/*
 * Keeps an object's local placement and derives its world placement lazily. World-space setters
 * convert through the parent and end in the local setters, which raise the version and mark the
 * subtree dirty; the next read of a dirty transform rebuilds its cache.
 */
#include "engine/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/SceneObject.h"

namespace rampline::engine {

Transform* Transform::parent() const {
  SceneObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  Touch();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  Touch();
}

void Transform::InvalidateWorld() {
  if (worldDirty_) return;
  worldDirty_ = true;
  for (const auto& child : owner_->children()) child->transform_.InvalidateWorld();
}

void Transform::RefreshWorld() const {
  const Mat4 local = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1.f), localScale_);
  // These getters refresh a dirty parent first, so clearing the flag below never leaves a clean
  // transform under a dirty parent.
  if (const Transform* p = parent()) {
    world_ = p->localToWorldMatrix() * local;
    worldRotation_ = p->rotation() * localRotation_;
    // Multiplied per axis, ignoring rotation, so it can differ from the scale within world_ when a
    // rotated child has an unevenly scaled parent.
    worldScale_ = p->lossyScale() * localScale_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldDirty_ = false;
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vec3& world) {
  const Transform* p = parent();
  SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(const Quat& world) {
  const Transform* p = parent();
  SetLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

void Transform::SetPositionAndRotation(const Vec3& world, const Quat& rot) {
  SetPosition(world);
  SetRotation(rot);
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  return Vec3(localToWorldMatrix() * Vec4(local, 1.f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(worldToLocalMatrix() * Vec4(world, 1.f));
}

void Transform::Translate(const Vec3& delta, bool inWorldSpace) {
  // A local delta is rotated but not scaled: (0, 0, 1) moves an object of scale 2 by one world
  // unit.
  SetPosition(position() + (inWorldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(const Vec3& eulerDegrees, bool inWorldSpace) {
  const Quat q = QuatFromEulerDegrees(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the object's own.
  if (inWorldSpace) {
    SetRotation(q * rotation());
  } else {
    SetLocalRotation(localRotation_ * q);
  }
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
  const Vec3 dir = worldTarget - position();
  // A target within about 1e-6 units gives no usable direction to normalize, so the rotation
  // stays.
  if (glm::dot(dir, dir) < 1e-12f) return;
  // quatLookAt looks down -Z; our forward is +Z.
  SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

uint64_t Transform::version() const {
  // Summing lets a parent's change show here without touching its children: 3 plus a parent's 5
  // gives 8, then 9 once the parent moves.
  uint64_t v = localVersion_;
  for (const Transform* p = parent(); p; p = p->parent()) v += p->localVersion_;
  return v;
}

}  // namespace rampline::engine
