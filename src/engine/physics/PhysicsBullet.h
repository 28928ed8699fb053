#pragma once
// The Bullet objects behind a PhysicsWorld, and the pair filter that applies the
// layer matrix, ignored pairs and "a body never meets itself".
#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsWorld.h"

namespace rampline::engine::physics {

struct PhysicsWorld::Bullet {
  explicit Bullet(PhysicsWorld& owner);
  ~Bullet();

  // Object pairs, when the broadphase first finds them.
  struct PairFilter : btOverlapFilterCallback {
    PhysicsWorld* owner = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };
  // Pairs of colliders inside a body's compound shape, every time they are tested.
  static bool ChildShapesCollide(const btCollisionShape* a, const btCollisionShape* b);

  PairFilter filter;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

inline const detail::BulletRef* RefOf(const btCollisionObject* o) {
  return o ? static_cast<const detail::BulletRef*>(o->getUserPointer()) : nullptr;
}

}  // namespace rampline::engine::physics
