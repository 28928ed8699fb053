#pragma once
// Collision shapes as components: a box, sphere, capsule or triangle mesh on a
// scene object. A collider belongs to the nearest enabled Rigidbody on its object
// or a parent (the body's compound shape); with none it is static and follows its
// object when game code moves it. Triggers report overlaps instead of colliding.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

class btCollisionObject;
class btCollisionShape;
class btTriangleIndexVertexArray;

namespace rampline::engine::physics {

class Collider;
class PhysicsWorld;
class Rigidbody;

namespace detail {
// What a Bullet collision object's user pointer leads to.
struct BulletRef {
  Rigidbody* body = nullptr;     // the body the object moves with (null: static)
  Collider* collider = nullptr;  // null for a body's compound object
};
}  // namespace detail

class Collider : public Component {
 public:
  ~Collider() override;

  // Reports overlaps (OnTriggerEnter/Exit) and takes no part in collisions.
  bool isTrigger = false;
  // Centre of the shape in the object's local space.
  Vec3 center{0.f, 0.f, 0.f};

  // The body this collider moves with; null while static or not in a world.
  Rigidbody* attachedRigidbody() const { return body_; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  enum class Kind { Box, Sphere, Capsule, Mesh, Wheel };
  explicit Collider(Kind kind);

  // The Bullet shape for the given absolute world scale (null: no shape).
  virtual std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) = 0;
  // The shape fields, so that a change made at run time rebuilds the shape.
  virtual std::array<float, 4> ShapeFields() const = 0;
  // Volume at unit scale: splits a body's mass between its colliders.
  virtual float UnitVolume() const = 0;

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;
  enum class Role { None, BodyShape, BodyTrigger, Static, Wheel };

  Kind kind_;
  PhysicsWorld* world_ = nullptr;
  uint64_t id_ = 0;  // registration order: orders events and query results
  Role role_ = Role::None;
  Rigidbody* body_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // own object: static colliders and body triggers
  detail::BulletRef ref_;
  bool objectInWorld_ = false;
  // What the shape and placement were built from.
  std::array<float, 4> builtFields_{};
  Vec3 builtScale_{0.f, 0.f, 0.f};
  Vec3 builtCenter_{0.f, 0.f, 0.f};
  bool builtTrigger_ = false;
  int builtLayer_ = -1;
  uint64_t seenVersion_ = ~uint64_t{0};  // static: object version; on a body: relative version
  // Placement relative to the body's centre of mass (body colliders only).
  Vec3 localPosition_{0.f, 0.f, 0.f};
  Quat localRotation_{1.f, 0.f, 0.f, 0.f};
  float sweepExtent_ = 0.f;  // smallest half extent: moves longer than this get swept
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}
  Vec3 size{1.f, 1.f, 1.f};

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) override;
  std::array<float, 4> ShapeFields() const override { return {size.x, size.y, size.z, 0.f}; }
  float UnitVolume() const override;
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  float radius = 0.5f;

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) override;
  std::array<float, 4> ShapeFields() const override { return {radius, 0.f, 0.f, 0.f}; }
  float UnitVolume() const override;
};

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Kind::Capsule) {}
  float radius = 0.5f;
  float height = 2.f;  // end to end, caps included
  int direction = 1;   // axis of the capsule: 0 X, 1 Y, 2 Z

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) override;
  std::array<float, 4> ShapeFields() const override {
    return {radius, height, static_cast<float>(direction), 0.f};
  }
  float UnitVolume() const override;
};

// A triangle mesh from content: `vertices` and `triangles` (three indices each),
// or a `primitive`: "Cube" (1 m), "Quad" (1 m, facing -Z) or "Plane" (10 m, facing up).
// `convex` wraps the points in their hull, which a moving body needs. Triangles
// collide and stop rays from both sides.
class MeshCollider : public Collider {
 public:
  MeshCollider();
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  std::string primitive;
  bool convex = false;

  ~MeshCollider() override;
  // Rebuilds the shape at the next step after vertices or triangles were edited in place.
  void MeshChanged() { ++revision_; }

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) override;
  std::array<float, 4> ShapeFields() const override;
  float UnitVolume() const override;

 private:
  // Bullet's mesh reads these in place; they live as long as the shape.
  std::vector<float> meshVertices_;
  std::vector<int> meshIndices_;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray_;
  int revision_ = 0;
};

}  // namespace rampline::engine::physics
