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

  // Bullet's pools are filled in at once, every page touched: 4096 contact manifolds
  // are 3.6 MB of a headless run's memory, where a course has a few hundred pairs at
  // most. A full pool falls back to the heap, so a smaller one changes nothing else.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
  }

  PairFilter filter;
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

inline const detail::BulletRef* RefOf(const btCollisionObject* o) {
  return o ? static_cast<const detail::BulletRef*>(o->getUserPointer()) : nullptr;
}

}  // namespace rampline::engine::physics
