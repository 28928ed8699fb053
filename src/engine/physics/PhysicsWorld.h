#pragma once
// The physics system of one engine: owns the Bullet world, keeps it in step with
// the scene's bodies and colliders, runs one simulation step per fixed step, and
// delivers contacts and triggers to the components of the objects involved.
//
// Each fixed step: structure and transforms in (bodies and colliders moved by
// game code, field changes), drag and angular-speed limit, wheels, one Bullet
// step of exactly dt, fast bodies swept back from solids they would have passed,
// transforms out, trigger sweeps of fast bodies, events.
// Events go out once per collider pair, in the order the colliders registered,
// so the same inputs give the same run.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Contact.h"
#include "engine/EngineSystem.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

class btCollisionObject;
class btDiscreteDynamicsWorld;
class btTransform;

namespace rampline::engine {
class Engine;
}

namespace rampline::engine::physics {

namespace detail {
// Whether a swept collider may stop at this object's child `index`.
using ShapeFilterFn = std::function<bool(const btCollisionObject*, int)>;
}  // namespace detail

class PhysicsWorld : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The engine's physics world; null when InstallPhysics was not called.
  static PhysicsWorld* Get(Engine& engine);

  Vec3 gravity() const { return gravity_; }
  void SetGravity(const Vec3& gravity);

  // Layers 0..31 of the colliders' objects; every pair collides until ignored.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  // One pair of colliders that must not collide (nor trigger each other). The
  // choice lasts while both stay enabled; disabling either forgets it.
  void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  bool GetIgnoreCollision(const Collider* a, const Collider* b) const;

  // Whether queries with QueryTriggerInteraction::UseGlobal report triggers.
  bool queriesHitTriggers = true;

  // Nearest hit along the ray within maxDistance (direction need not be unit).
  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
               float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The same, skipping the colliders of `ignoredBody` (a car's own, for a ray to the ground).
  bool RaycastIgnoring(const Rigidbody* ignoredBody, const Vec3& origin, const Vec3& direction,
                       RaycastHit& hit, float maxDistance = kInfinity,
                       int layerMask = kDefaultRaycastLayers,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every collider the ray meets, nearest first.
  std::vector<RaycastHit> RaycastAll(
      const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
      int layerMask = kDefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Colliders that overlap an oriented box, in registration order.
  std::vector<Collider*> OverlapBox(
      const Vec3& center, const Vec3& halfExtents, const Quat& orientation = kQuatIdentity,
      int layerMask = kAllLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  bool CheckBox(const Vec3& center, const Vec3& halfExtents,
                const Quat& orientation = kQuatIdentity, int layerMask = kAllLayers,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    return !OverlapBox(center, halfExtents, orientation, layerMask, triggers).empty();
  }

  // EngineSystem.
  void FixedStep(Engine& engine, float dt) override;
  void Shutdown(Engine& engine) override;

  // Steps run so far (for tests and tools).
  int64_t stepCount() const { return stepCount_; }
  // The Bullet world underneath: benchmarks measure Bullet alone on the same course.
  btDiscreteDynamicsWorld& bulletWorld();

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class WheelCollider;
  struct Bullet;
  // Two colliders touching; a is the one registered first.
  struct PairRecord {
    uint64_t idA = 0, idB = 0;
    bool trigger = false;
    Collider* a = nullptr;
    Collider* b = nullptr;
    std::vector<ContactPoint> points;  // world points, normals toward a
    bool announced = false;            // its enter or begin went out
    friend bool operator<(const PairRecord& x, const PairRecord& y) {
      if (x.idA != y.idA) return x.idA < y.idA;
      if (x.idB != y.idB) return x.idB < y.idB;
      return x.trigger < y.trigger;
    }
    bool SameKey(const PairRecord& o) const {
      return idA == o.idA && idB == o.idB && trigger == o.trigger;
    }
  };
  // A trigger exit owed because a collider left the world while inside; one
  // side of the pair, sent at the next step.
  struct PendingExit {
    std::vector<Handle<SceneObject>> receivers;
    TriggerContact contact;
  };
  struct QueryFilter {
    int layerMask = kAllLayers;
    bool hitTriggers = true;
    const Rigidbody* exclude = nullptr;  // skip this body's colliders
    int collidesWithLayer = -1;          // also apply the layer matrix against this layer
  };
  struct ShapeRef {
    Collider* collider;
    const btCollisionShape* shape;
    const btCollisionObject* object;
  };

  // Registration (components call these from OnEnable/OnDisable/destructors).
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);

  // Structure and transforms.
  void EnsureStructure();
  Rigidbody* FindBody(const Collider& collider) const;
  void Attach(Collider& collider, Rigidbody* body, Collider::Role role);
  void Detach(Collider& collider);
  void RebuildCompound(Rigidbody& body);
  void ApplyBodyFlags(Rigidbody& body);
  void AddBodyToWorld(Rigidbody& body);
  void RemoveBodyFromWorld(Rigidbody& body);
  void EnsureShape(Collider& collider);
  void EnsureOwnObject(Collider& collider);
  void RemoveOwnObject(Collider& collider);
  void RefreshPairs(btCollisionObject* object);
  void PlaceOwnObject(Collider& collider);
  void WakeNeighbours(const btCollisionObject& object);
  void SyncIn(float dt);
  void SyncOut();
  static uint64_t RelativeVersion(const Collider& collider, const Rigidbody& body);

  // Filtering.
  bool ShouldCollide(const Collider& a, const Collider& b) const;
  bool LayersCollide(int a, int b) const;
  bool HitsTriggers(QueryTriggerInteraction q) const;
  void CollidersOf(const btCollisionObject* object, std::vector<ShapeRef>& out) const;
  bool PassesFilter(const Collider& c, const QueryFilter& filter) const;
  // World placement of a collider's shape inside `object` (its own or its body's).
  static btTransform ShapeTransform(const Collider& c, const btCollisionObject& object);
  bool RaycastFiltered(const Vec3& from, const Vec3& to, const QueryFilter& filter,
                       std::vector<RaycastHit>& hits, bool nearestOnly);

  // Events.
  static Collider* ColliderHit(const btCollisionObject* object, int childIndex);
  void ClampFastBodies();
  void SweepFastBodies();
  void CollectPairs();
  void DispatchEvents();
  void ForgetPairsOf(Collider& collider);

  std::unique_ptr<Bullet> bullet_;
  Vec3 gravity_{0.f, -9.81f, 0.f};
  std::array<uint32_t, 32> layerMatrix_;  // bit b of row a: layers a and b collide
  std::vector<std::pair<uint64_t, uint64_t>> ignoredPairs_;  // collider ids, low first, sorted
  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> colliders_;
  uint64_t nextId_ = 1;
  bool structureDirty_ = true;
  int64_t stepCount_ = 0;
  std::vector<PairRecord> pairs_;    // touching after the last step, sorted
  std::vector<PairRecord> current_;  // being collected
  std::vector<PendingExit> pendingExits_;
  std::vector<ShapeRef> scratchShapes_;
  // Ray casts run many times a step: their lists are kept, not made anew each time.
  struct RayFound {
    uint64_t id;
    float fraction;
    RaycastHit hit;
  };
  std::vector<const btCollisionObject*> scratchCandidates_;
  std::vector<RayFound> scratchFound_;
  std::vector<RaycastHit> scratchHits_;  // for casts that want one hit (never nested)
  std::vector<std::unique_ptr<btCollisionShape>> retiredShapes_;  // freed once nothing uses them
  bool dispatching_ = false;
};

// Adds a PhysicsWorld to the engine (once) and registers the physics components.
PhysicsWorld& InstallPhysics(Engine& engine);
// Registers Rigidbody and the colliders with the content registry (idempotent).
void RegisterPhysicsTypes();

}  // namespace rampline::engine::physics
