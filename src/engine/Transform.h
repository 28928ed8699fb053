#pragma once
// Placement of a scene object: local position, rotation and scale relative to
// its parent, and the world placement derived from the chain of parents.
#include <cstdint>

#include "engine/Math.h"

namespace rampline::engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}

  SceneObject& sceneObject() const { return *owner_; }
  Transform* parent() const;

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return EulerDegreesFromQuat(localRotation_); }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalEulerAngles(const Vec3& euler) { SetLocalRotation(QuatFromEulerDegrees(euler)); }
  void SetLocalScale(const Vec3& s);

  Vec3 position() const;
  Quat rotation() const {
    if (worldDirty_) RefreshWorld();
    return worldRotation_;
  }
  Vec3 eulerAngles() const { return EulerDegreesFromQuat(rotation()); }
  Vec3 lossyScale() const {
    if (worldDirty_) RefreshWorld();
    return worldScale_;
  }
  void SetPosition(const Vec3& world);
  void SetRotation(const Quat& world);
  void SetEulerAngles(const Vec3& euler) { SetRotation(QuatFromEulerDegrees(euler)); }
  void SetPositionAndRotation(const Vec3& world, const Quat& rotation);

  Vec3 forward() const { return rotation() * kVec3Forward; }
  Vec3 right() const { return rotation() * kVec3Right; }
  Vec3 up() const { return rotation() * kVec3Up; }

  Mat4 localToWorldMatrix() const {
    if (worldDirty_) RefreshWorld();
    return world_;
  }
  Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const {
    return glm::inverse(rotation()) * world;
  }

  void Translate(const Vec3& delta, bool inWorldSpace = false);
  void Rotate(const Vec3& eulerDegrees, bool inWorldSpace = false);
  void LookAt(const Vec3& worldTarget, const Vec3& worldUp = kVec3Up);

  // Increases whenever this transform or one of its parents changes (physics
  // uses it to notice that game code moved a body by hand).
  uint64_t version() const;

 private:
  void Touch() {
    ++localVersion_;
    InvalidateWorld();
  }
  // This transform's and its subtree's world placement must be derived again (a
  // local value or the parent changed).
  void InvalidateWorld();
  void RefreshWorld() const;

  SceneObject* owner_;
  Vec3 localPosition_{0.f, 0.f, 0.f};
  Quat localRotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 localScale_{1.f, 1.f, 1.f};
  uint64_t localVersion_ = 0;
  // The world placement, derived on demand from the parent's (the same products in
  // the same order as deriving it up the chain each time). A clean transform always
  // has a clean parent, so invalidation stops at the first transform already dirty.
  mutable bool worldDirty_ = true;
  mutable Mat4 world_{1.f};
  mutable Quat worldRotation_{1.f, 0.f, 0.f, 0.f};
  mutable Vec3 worldScale_{1.f, 1.f, 1.f};
  friend class SceneObject;
  friend class Engine;
  friend class SceneBuilder;
};

}  // namespace rampline::engine
