// Ray casts, box overlaps and the sweeps that keep fast bodies from passing
// through triggers. Candidates come from Bullet's broadphase; each collider is
// then tested on its own, so layers and trigger flags apply per collider even
// inside a body's compound shape.
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsBullet.h"

namespace rampline::engine::physics {
namespace {

// Boxes are tested exactly, by slabs in the box's own frame. Bullet's convex cast
// stops within a tolerance that grows with the shape, so a wheel ray on a ground box
// hundreds of metres long reads the surface centimetres off, and differently for
// the left and right wheels.
bool RayBox(const btBoxShape& box, const btTransform& placement, const btVector3& from,
            const btVector3& to, btScalar& fraction, btVector3& normal) {
  const btTransform inverse = placement.inverse();
  // The inverse is a rigid move, so a fraction along the segment in the box's frame is the same
  // fraction in the world and needs no conversion back.
  const btVector3 a = inverse * from;
  const btVector3 d = inverse * to - a;
  const btVector3 half = box.getHalfExtentsWithMargin();
  // The segment itself is the first limit: 0 is its start, 1 its end. With half extent 1, a ray
  // from x = -3 to x = 1 has a = -3 and d = 4, so it enters at (-1 + 3) / 4 = 0.5 and leaves at (1
  // + 3) / 4 = 1, through the negative X face.
  btScalar enter = 0.f, leave = 1.f;
  int enterAxis = -1;
  btScalar enterSign = 0.f;
  for (int axis = 0; axis < 3; ++axis) {
    // Parallel to this pair of faces: the division below would blow up. The segment is between the
    // faces for its whole length or misses the box, so the axis either ends the test or sets no
    // limit.
    if (std::fabs(d[axis]) < 1e-12f) {
      if (a[axis] < -half[axis] || a[axis] > half[axis]) return false;
      continue;
    }
    btScalar t0 = (-half[axis] - a[axis]) / d[axis];
    btScalar t1 = (half[axis] - a[axis]) / d[axis];
    btScalar sign = -1.f;  // entering through the negative face
    if (t0 > t1) {
      std::swap(t0, t1);
      sign = 1.f;
    }
    // The comparison is strict, so a ray that starts exactly on a face (t0 = 0) records no entry
    // axis and ends up treated like one that starts inside.
    if (t0 > enter) {
      enter = t0;
      enterAxis = axis;
      enterSign = sign;
    }
    leave = std::min(leave, t1);
    // The ray has left one slab before entering another, so it passes the box by.
    if (enter > leave) return false;
  }
  if (enterAxis < 0) return false;  // starts inside: no surface ahead, as Bullet's ray
  btVector3 local(0.f, 0.f, 0.f);
  local[enterAxis] = enterSign;
  fraction = enter;
  // The local normal is a unit vector along one axis; rotating it by the basis, without the
  // origin, gives the world normal.
  normal = placement.getBasis() * local;
  return true;
}

// Records the broadphase candidates of a ray and lets Bullet test none of them.
struct RayCandidates : btCollisionWorld::RayResultCallback {
  // Appends to the caller's vector without clearing it, and keeps a pointer to it, so the vector
  // has to outlive the cast.
  explicit RayCandidates(std::vector<const btCollisionObject*>& into) : objects(&into) {}
  std::vector<const btCollisionObject*>* objects;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    objects->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return false;
  }
  // Bullet requires this override, but needsCollision turns down each proxy, so no result gets
  // this far.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1.f; }
};

// Gathers objects whose broadphase bounds meet the query's bounds. Bounds are looser than shapes,
// so a candidate still needs an exact test.
struct BoxCandidates : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*> objects;
  bool process(const btBroadphaseProxy* proxy) override {
    objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// Only asks whether two shapes overlap.
struct OverlapResult : btManifoldResult {
  // No manifold is attached to this result. The override below replaces the base version, which
  // would try to store the point in one.
  OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
      : btManifoldResult(a, b) {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
    // Bullet passes a signed distance here: negative when the shapes penetrate, 0 when they just
    // touch, positive across a gap. A point reported 0.01 apart is therefore no overlap.
    if (depth <= 0.f) hit = true;
  }
  bool hit = false;
};

// Tests one pair of shapes at the given transforms, which may differ from those of the objects.
// That is how a single child of a compound can be tested at its own placement.
bool ShapesOverlap(btCollisionDispatcher& dispatcher, const btDispatcherInfo& info,
                   const btCollisionShape& shapeA, const btCollisionObject& objectA,
                   const btTransform& a, const btCollisionShape& shapeB,
                   const btCollisionObject& objectB, const btTransform& b) {
  btCollisionObjectWrapper wa(nullptr, &shapeA, &objectA, a, -1, -1);
  btCollisionObjectWrapper wb(nullptr, &shapeB, &objectB, b, -1, -1);
  btCollisionAlgorithm* algorithm =
      dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
  if (!algorithm) return false;
  OverlapResult result(&wa, &wb);
  algorithm->processCollision(&wa, &wb, info, &result);
  // The algorithm sits in memory the dispatcher handed out, so it is not deleted: the destructor
  // runs by hand first, releasing what the algorithm holds, and then the block goes back to the
  // dispatcher.
  algorithm->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(algorithm);
  return result.hit;
}

}  // namespace

// Turns a Bullet object into the colliders it stands for: one for an object of its own, the body's
// whole shapes_ list for a compound. Results are appended, so callers clear the vector first. The
// object is kept beside each shape because ShapeTransform needs it to place the shape.
void PhysicsWorld::CollidersOf(const btCollisionObject* object, std::vector<ShapeRef>& out) const {
  const detail::BulletRef* ref = RefOf(object);
  if (!ref) return;
  if (ref->collider) {
    if (ref->collider->shape_) out.push_back({ref->collider, ref->collider->shape_.get(), object});
  } else if (ref->body) {
    for (Collider* c : ref->body->shapes_) {
      if (c->shape_) out.push_back({c, c->shape_.get(), object});
    }
  }
}

// An explicit Collide wins over the world's setting, and UseGlobal defers to queriesHitTriggers.
// Other values leave triggers out.
bool PhysicsWorld::HitsTriggers(QueryTriggerInteraction q) const {
  return q == QueryTriggerInteraction::Collide ||
         (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
}

bool PhysicsWorld::PassesFilter(const Collider& c, const QueryFilter& filter) const {
  if (c.isTrigger && !filter.hitTriggers) return false;
  // Drops the solid colliders and triggers of the excluded body alike. Static colliders have a
  // null body_, so they never match a non-null exclude.
  if (filter.exclude && c.body_ == filter.exclude) return false;
  const int layer = c.sceneObject().layer();
  // The range check keeps the shift defined; a layer outside 0 to 31 is not tested against the
  // mask. With mask 5 (binary 101), layer 2 passes and layer 1 is rejected. The unsigned cast lets
  // a mask of -1 admit all 32 layers.
  if (layer >= 0 && layer < 32 && !((static_cast<uint32_t>(filter.layerMask) >> layer) & 1u)) {
    return false;
  }
  // A negative collidesWithLayer switches the layer matrix test off, as the public ray casts do by
  // passing -1.
  if (filter.collidesWithLayer >= 0 && !LayersCollide(filter.collidesWithLayer, layer))
    return false;
  return c.IsActiveAndEnabled();
}

btTransform PhysicsWorld::ShapeTransform(const Collider& c, const btCollisionObject& object) {
  // A collider inside the compound is placed relative to the body's centre of mass: a body at (10,
  // 0, 0) without rotation and a local position of (0, 1, 0) give (10, 1, 0). A collider with its
  // own object already has its final transform there.
  if (c.body_ && c.object_.get() != &object) {
    return object.getWorldTransform() * ToBt(c.localPosition_, c.localRotation_);
  }
  return object.getWorldTransform();
}

// Common core of the ray casts. Bullet supplies candidates, each collider is filtered and tested
// alone, and hits are appended to the caller's vector sorted by distance. The scratch members are
// shared by casts on this world, so two casts must not run at the same time.
bool PhysicsWorld::RaycastFiltered(const Vec3& from, const Vec3& to, const QueryFilter& filter,
                                   std::vector<RaycastHit>& hits, bool nearestOnly) {
  EnsureStructure();
  scratchCandidates_.clear();
  RayCandidates candidates(scratchCandidates_);
  const btVector3 btFrom = ToBt(from), btTo = ToBt(to);
  bullet_->world.rayTest(btFrom, btTo, candidates);
  const float length = glm::length(to - from);
  const btTransform fromT(btQuaternion::getIdentity(), btFrom),
      toT(btQuaternion::getIdentity(), btTo);
  std::vector<RayFound>& found = scratchFound_;
  found.clear();
  for (const btCollisionObject* object : scratchCandidates_) {
    scratchShapes_.clear();
    CollidersOf(object, scratchShapes_);
    for (const ShapeRef& s : scratchShapes_) {
      if (!PassesFilter(*s.collider, filter)) continue;
      const btTransform placement = ShapeTransform(*s.collider, *object);
      btScalar fraction = 1.f;
      btVector3 normal;
      if (s.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        if (!RayBox(*static_cast<const btBoxShape*>(s.shape), placement, btFrom, btTo, fraction,
                    normal)) {
          continue;
        }
      } else {
        // A fresh callback per shape keeps an earlier, nearer hit from cutting this test short;
        // RaycastAll needs the farther hits too.
        btCollisionWorld::ClosestRayResultCallback one(btFrom, btTo);
        btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(object),
                                        s.shape, placement, one);
        if (!one.hasHit()) continue;
        fraction = one.m_closestHitFraction;
        normal = one.m_hitNormalWorld;
      }
      RaycastHit hit;
      hit.collider = s.collider;
      hit.object = &s.collider->sceneObject();
      hit.rigidbody = s.collider->body_;
      hit.point = ToVec(btFrom.lerp(btTo, fraction));
      hit.normal = glm::normalize(ToVec(normal));
      // The fraction covers the whole segment: 0.25 of a 10 m ray is a distance of 2.5 m.
      hit.distance = fraction * length;
      found.push_back({s.collider->id_, fraction, hit});
    }
  }
  // Candidates come in broadphase order, which says nothing about distance. Equal fractions fall
  // back to registration order, so a tie between two coplanar surfaces gives the same winner each
  // time.
  std::sort(found.begin(), found.end(), [](const RayFound& a, const RayFound& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.id < b.id;
  });
  // Trimming has to wait for the sort, since before it the first entry is not necessarily the
  // nearest.
  if (nearestOnly && found.size() > 1) found.resize(1);
  for (auto& f : found) hits.push_back(std::move(f.hit));
  const bool any = !found.empty();
  found.clear();  // no handles to colliders kept between casts
  return any;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                           float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit>& hits = scratchHits_;
  hits.clear();
  const float len = glm::length(direction);
  // Written as negated comparisons so that NaN fails as well as zero and negative values. The
  // caller's hit is left untouched on failure.
  if (!(len > 0.f) || !(maxDistance > 0.f)) return false;
  // An infinite distance would give an end point Bullet cannot work with, so it becomes a finite
  // reach of 1e6. The direction need not be unit length: (0, 0, 2) with a distance of 5 ends 5
  // units along Z.
  const float reach = std::isfinite(maxDistance) ? maxDistance : 1e6f;
  const Vec3 to = origin + direction / len * reach;
  if (!RaycastFiltered(origin, to, QueryFilter{layerMask, HitsTriggers(triggers), nullptr, -1},
                       hits, true)) {
    return false;
  }
  hit = hits.front();
  hits.clear();
  return true;
}

// Same as Raycast, except that the given body is put in the filter's exclude field, so a ray can
// start within that body's own colliders. A null body excludes nothing.
bool PhysicsWorld::RaycastIgnoring(const Rigidbody* ignoredBody, const Vec3& origin,
                                   const Vec3& direction, RaycastHit& hit, float maxDistance,
                                   int layerMask, QueryTriggerInteraction triggers) {
  const float len = glm::length(direction);
  if (!(len > 0.f) || !(maxDistance > 0.f)) return false;
  const float reach = std::isfinite(maxDistance) ? maxDistance : 1e6f;
  std::vector<RaycastHit>& hits = scratchHits_;
  hits.clear();
  const bool found =
      RaycastFiltered(origin, origin + direction / len * reach,
                      QueryFilter{layerMask, HitsTriggers(triggers), ignoredBody, -1}, hits, true);
  if (found) hit = hits.front();
  hits.clear();
  return found;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits;
  const float len = glm::length(direction);
  if (!(len > 0.f) || !(maxDistance > 0.f)) return hits;
  const float reach = std::isfinite(maxDistance) ? maxDistance : 1e6f;
  // Passing false for nearestOnly keeps each collider's first hit, ordered from near to far.
  RaycastFiltered(origin, origin + direction / len * reach,
                  QueryFilter{layerMask, HitsTriggers(triggers), nullptr, -1}, hits, false);
  return hits;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                                const Quat& orientation, int layerMask,
                                                QueryTriggerInteraction triggers) {
  EnsureStructure();
  std::vector<Collider*> out;
  const Vec3 half = glm::abs(halfExtents);
  btBoxShape box(ToBt(half));
  // Bullet takes the margin out of the box's size, so it has to shrink with thin boxes. Half
  // extents of (0.5, 0.5, 0.02) give 0.01, a 1 m half cube is capped at 0.04, and a flat box gets
  // the floor of 1e-4.
  box.setMargin(std::min(0.04f, std::max(1e-4f, std::min({half.x, half.y, half.z}) * 0.5f)));
  // The probe only carries the shape for the pair test and is never added to the world.
  btCollisionObject probe;
  probe.setCollisionShape(&box);
  const btTransform boxT = ToBt(center, orientation);
  probe.setWorldTransform(boxT);
  btVector3 lo, hi;
  box.getAabb(boxT, lo, hi);
  BoxCandidates candidates;
  bullet_->broadphase.aabbTest(lo, hi, candidates);
  const QueryFilter filter{layerMask, HitsTriggers(triggers), nullptr, -1};
  for (const btCollisionObject* object : candidates.objects) {
    scratchShapes_.clear();
    CollidersOf(object, scratchShapes_);
    for (const ShapeRef& s : scratchShapes_) {
      if (!PassesFilter(*s.collider, filter)) continue;
      if (ShapesOverlap(bullet_->dispatcher, bullet_->world.getDispatchInfo(), box, probe, boxT,
                        *s.shape, *object, ShapeTransform(*s.collider, *object))) {
        out.push_back(s.collider);
      }
    }
  }
  // Sorting by registration order makes the result independent of the broadphase, and puts repeats
  // of a collider side by side, which std::unique relies on.
  std::sort(out.begin(), out.end(),
            [](const Collider* a, const Collider* b) { return a->id_ < b->id_; });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// ---------------------------------------------------------------------------
// Sweeps: a body that moved further than a collider's thinnest half in one step
// may have jumped over a trigger that no contact saw; sweep the collider from
// the old placement to the new and count every trigger on the way as touched.

namespace {

struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  const Collider* swept = nullptr;
  const Rigidbody* body = nullptr;
  std::vector<std::pair<const btCollisionObject*, int>> hits;  // object, child index
  // A compound's ref has no collider, so a solid swept collider skips compounds; triggers on
  // bodies have objects of their own and are still found.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* ref = RefOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!ref || (ref->body && ref->body == body)) return false;
    // A solid collider only cares about triggers; a trigger about everything.
    return swept->isTrigger || (ref->collider && ref->collider->isTrigger);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    // For a compound, Bullet puts the child's index in m_triangleIndex; ColliderHit later turns it
    // into a collider. -1 means no index was given.
    hits.emplace_back(r.m_hitCollisionObject,
                      r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    return m_closestHitFraction;  // keep going: every hit counts
  }
};

// The first solid a swept collider meets, moving into it.
struct SolidSweep : btCollisionWorld::ConvexResultCallback {
  // Borrowed, not owned: the function must stay alive until the sweep returns. The motion must be
  // set too, because with a zero vector the direction test rejects every hit.
  const detail::ShapeFilterFn* accept = nullptr;
  const Collider* swept = nullptr;
  const Rigidbody* body = nullptr;
  btVector3 motion{0, 0, 0};
  btVector3 normal{0, 1, 0};
  // Compounds are let through here, since their children can differ in layer; accept then decides
  // child by child.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* ref = RefOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!ref || (ref->body && ref->body == body)) return false;
    return !(ref->collider && ref->collider->isTrigger);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    const btVector3 n =
        normalInWorldSpace
            ? r.m_hitNormalLocal
            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Sliding over a floor with normal (0, 1, 0) by (3, 0, 0) gives 0 and is ignored, while (3,
    // -1, 0) gives -1 and counts. Without this, a body resting on the ground would be stopped by
    // it.
    if (n.dot(motion) >= 0.f) return m_closestHitFraction;  // moving away or along
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    // A refused hit returns the unchanged fraction, so the sweep is not shortened and a solid
    // further on can still be found.
    if (!(*accept)(r.m_hitCollisionObject, index)) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      normal = n;
    }
    return m_closestHitFraction;
  }
};

}  // namespace

Collider* PhysicsWorld::ColliderHit(const btCollisionObject* object, int childIndex) {
  const detail::BulletRef* ref = RefOf(object);
  if (!ref) return nullptr;
  // The index must be ignored here: for a static mesh it is a triangle number, not a child. For a
  // compound it indexes shapes_, which therefore has to stay in the same order as the compound's
  // children.
  if (ref->collider) return ref->collider;
  if (!ref->body || ref->body->shapes_.empty()) return nullptr;
  const auto& shapes = ref->body->shapes_;
  return childIndex >= 0 && static_cast<size_t>(childIndex) < shapes.size()
             ? shapes[static_cast<size_t>(childIndex)]
             : shapes.front();
}

// Bullet's own continuous collision skips compound shapes, and every body here
// is one; so a body that moved further than a collider's thinnest half is swept
// collider by collider and put back just before the first solid it would have passed.
void PhysicsWorld::ClampFastBodies() {
  for (Rigidbody* b : bodies_) {
    if (!b->inWorld_ || !b->Dynamic()) continue;
    btRigidBody& rb = *b->body_;
    const btTransform now = rb.getWorldTransform();
    const Vec3 motion = ToVec(now.getOrigin()) - b->preStepCenter_;
    const float moved = glm::length(motion);
    // A cheap way out before any sweep. It compares straight travel of the centre since the pose
    // saved before the step, so preStepCenter_ must still hold that pose.
    if (moved <= b->sweepExtent_) continue;
    const btTransform before = ToBt(b->preStepCenter_, b->preStepRotation_);
    float first = 1.f;
    for (Collider* c : b->shapes_) {
      // Bullet sweeps convex shapes only, and the cast to btConvexShape below depends on this
      // check.
      if (!c->shape_ || !c->shape_->isConvex()) continue;
      const btTransform local = ToBt(c->localPosition_, c->localRotation_);
      SolidSweep sweep;
      const detail::ShapeFilterFn accept = [&](const btCollisionObject* o, int index) {
        const Collider* other = ColliderHit(o, index);
        return other && ShouldCollide(*c, *other);
      };
      sweep.accept = &accept;
      sweep.swept = c;
      sweep.body = b;
      sweep.motion = ToBt(motion);
      bullet_->world.convexSweepTest(static_cast<const btConvexShape*>(c->shape_.get()),
                                     before * local, now * local, sweep, 0.f);
      // Only a crossing the discrete step cannot undo counts: the collider would
      // end deeper in the surface than half its own thinnest size.
      const float depth = -sweep.normal.dot(ToBt(motion)) * (1.f - sweep.m_closestHitFraction);
      // Falling 2 m onto a floor hit at fraction 0.75 leaves a depth of 2 * 0.25 = 0.5. With a
      // thinnest half of 0.5 the limit is 0.25, so the body is held back; a hit at 0.9 leaves 0.2
      // and is left to the solver.
      if (sweep.m_closestHitFraction < 1.f && depth > 0.5f * c->sweepExtent_) {
        // The body moves as one piece, so the earliest stop among its colliders applies to the
        // whole body.
        first = std::min(first, sweep.m_closestHitFraction);
      }
    }
    if (first >= 1.f) continue;
    // Stop a few millimetres into the surface: the next step then has a contact
    // to resolve (box against box finds none across a gap).
    const float t = std::min(1.f, first + 0.005f / moved);
    // With first = 0.75 and moved = 2, t is 0.7525: the body ends 5 mm of travel past the hit. The
    // rotation is taken at the same t, so the pose fits that point of the path.
    const Vec3 at = b->preStepCenter_ + motion * t;
    const Quat rot = glm::slerp(b->preStepRotation_, ToQuat(now.getRotation()), t);
    const btTransform clamped = ToBt(at, rot);
    rb.setWorldTransform(clamped);
    // Bullet computes the pose it gives to motion states from the interpolation transform, so
    // leaving it would still show the body at the far side.
    rb.setInterpolationWorldTransform(clamped);
    // Automatic bounds updates for unmoved objects are off in this world, and the stored bounds
    // still belong to the pose before clamping.
    bullet_->world.updateSingleAabb(&rb);
    // The velocity stays: the next step finds the contact and the solver stops
    // the body there, with the impact as a contact that begins.
  }
}

// Adds trigger pairs to current_, so it has to run before DispatchEvents, which folds and clears
// that list. Bodies that are not dynamic are swept too. If the collider has already passed the
// trigger, the pair is missing after the next step, and the exit follows the enter.
void PhysicsWorld::SweepFastBodies() {
  for (Rigidbody* b : bodies_) {
    if (!b->inWorld_) continue;
    const btTransform& now = b->body_->getWorldTransform();
    const float moved = glm::length(ToVec(now.getOrigin()) - b->preStepCenter_);
    if (moved <= 0.f) continue;
    const btTransform before = ToBt(b->preStepCenter_, b->preStepRotation_);
    for (const auto* list : {&b->shapes_, &b->triggers_}) {
      for (Collider* c : *list) {
        // The limit is per collider: after a move of 0.3, one with a thinnest half of 0.1 is swept
        // and one with 0.5 is not.
        if (!c->shape_ || !c->shape_->isConvex() || moved <= c->sweepExtent_) continue;
        const btTransform local = ToBt(c->localPosition_, c->localRotation_);
        SweepCollector sweep;
        sweep.swept = c;
        sweep.body = b;
        bullet_->world.convexSweepTest(static_cast<const btConvexShape*>(c->shape_.get()),
                                       before * local, now * local, sweep, 0.f);
        for (const auto& [object, index] : sweep.hits) {
          Collider* other = ColliderHit(object, index);
          if (!other || !(c->isTrigger || other->isTrigger) || !ShouldCollide(*c, *other)) continue;
          PairRecord pair;
          pair.trigger = true;
          // The lower id goes first, as in CollectPairs, so the keys match. A pair also seen as a
          // contact, or found from both sides by two fast bodies, then folds into one record and
          // is announced once.
          pair.a = c->id_ < other->id_ ? c : other;
          pair.b = c->id_ < other->id_ ? other : c;
          pair.idA = pair.a->id_;
          pair.idB = pair.b->id_;
          current_.push_back(std::move(pair));
        }
      }
    }
  }
}

}  // namespace rampline::engine::physics
