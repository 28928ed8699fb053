#include "engine/physics/PhysicsBullet.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace rampline::engine::physics {

PhysicsWorld::Bullet::Bullet(PhysicsWorld& owner) {
  filter.owner = &owner;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Every collider's shape leads back to its collider, so one process-wide hook
  // serves every world; shapes of others (no user pointer) always collide.
  gCompoundChildShapePairCallback = &ChildShapesCollide;
  gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
  // Aabbs of objects that did not move stay; we update the ones we move.
  world.setForceUpdateAllAabbs(false);
  // Same inputs, same order of contacts and solver rows.
  world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
  world.getDispatchInfo().m_deterministicOverlappingPairs = true;
}

PhysicsWorld::Bullet::~Bullet() {
  // Objects still in the world belong to components; take them out first.
  for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
    world.removeCollisionObject(world.getCollisionObjectArray()[i]);
  }
}

bool PhysicsWorld::Bullet::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                               btBroadphaseProxy* p1) const {
  const auto* r0 = RefOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const auto* r1 = RefOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (!r0 || !r1) return true;
  if (r0->body && r0->body == r1->body) return false;  // a body's own parts
  if (!r0->body && !r1->body) return false;            // static meets static: nothing happens
  if (r0->collider && r1->collider) return owner->ShouldCollide(*r0->collider, *r1->collider);
  return true;  // a compound: its colliders are filtered one by one
}

bool PhysicsWorld::Bullet::ChildShapesCollide(const btCollisionShape* a,
                                              const btCollisionShape* b) {
  const auto* ca = static_cast<const Collider*>(a->getUserPointer());
  const auto* cb = static_cast<const Collider*>(b->getUserPointer());
  if (!ca || !cb || !ca->world_ || ca->world_ != cb->world_) return true;
  return ca->world_->ShouldCollide(*ca, *cb);
}

}  // namespace rampline::engine::physics
