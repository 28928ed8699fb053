/*
 * Keeps a Bullet world in step with the engine's bodies and colliders, and writes the simulated
 * motion back to their scene transforms. FixedStep drives it: SyncIn compares components with the
 * values last built or seen and updates Bullet where they differ, Bullet advances by dt, SyncOut
 * copies awake dynamic bodies back, and pairs and events follow. Adding or removing a component
 * sets structureDirty_, and EnsureStructure later gives each collider its role: an object of its
 * own, a part of a body's compound, a wheel or nothing. Replaced shapes wait in retiredShapes_,
 * because Bullet objects may still point at them until they are rebuilt.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsBullet.h"

namespace rampline::engine::physics {
namespace {

// A mirrored object has a negative scale, but shapes and volumes need sizes, so (-2, 1, 1) counts
// as (2, 1, 1).
Vec3 AbsScale(const Vec3& s) { return Vec3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)); }

// Used to undo a scale. An axis scaled to zero cannot be undone, so the value comes back unchanged
// instead of as infinity or NaN: 3 / 0 gives 3.
float SafeDivide(float a, float b) { return b != 0.f ? a / b : a; }

}  // namespace

// ---------------------------------------------------------------------------
// Life

PhysicsWorld::PhysicsWorld() : bullet_(std::make_unique<Bullet>(*this)) {
  // All bits set means every layer meets every other until IgnoreLayerCollision clears a bit.
  layerMatrix_.fill(~uint32_t{0});
  bullet_->world.setGravity(ToBt(gravity_));
}

// The Bullet objects are taken out while bullet_ still exists. Colliders are reset by hand rather
// than through Detach, since the second loop empties the bodies' lists in one go.
PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the world must not call back into it.
  for (Collider* c : colliders_) {
    RemoveOwnObject(*c);
    c->world_ = nullptr;
    c->body_ = nullptr;
    c->role_ = Collider::Role::None;
  }
  for (Rigidbody* b : bodies_) {
    RemoveBodyFromWorld(*b);
    b->world_ = nullptr;
    b->shapes_.clear();
    b->triggers_.clear();
    b->wheels_.clear();
  }
}

PhysicsWorld* PhysicsWorld::Get(Engine& engine) { return engine.GetSystem<PhysicsWorld>(); }

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return bullet_->world; }

// Drops recorded pairs and waiting exits without sending events for them.
void PhysicsWorld::Shutdown(Engine& /*engine*/) {
  pendingExits_.clear();
  pairs_.clear();
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  gravity_ = gravity;
  bullet_->world.setGravity(ToBt(gravity));
  // Bullet hands a new world gravity only to bodies that are awake, so each dynamic body that uses
  // gravity is set here too, then woken to respond to it.
  for (Rigidbody* b : bodies_) {
    if (b->useGravity && b->Dynamic()) b->body_->setGravity(ToBt(gravity));
    b->Wake();
  }
}

// ---------------------------------------------------------------------------
// Filtering

bool PhysicsWorld::LayersCollide(int a, int b) const {
  // A layer outside 0 to 31 has no row or bit, and shifting by it would be undefined, so it
  // collides with everything.
  if (a < 0 || a > 31 || b < 0 || b > 31) return true;
  return (layerMatrix_[static_cast<size_t>(a)] >> b) & 1u;
}

// The matrix stays symmetric because LayersCollide reads just the row of its first argument.
// Ignoring layers 3 and 5 clears bit 5 in row 3 and bit 3 in row 5. A call that changes nothing
// returns early, which spares refreshing every object in the world.
void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return;
  if (GetIgnoreLayerCollision(layerA, layerB) == ignore) return;
  const uint32_t bitB = 1u << layerB, bitA = 1u << layerA;
  auto& rowA = layerMatrix_[static_cast<size_t>(layerA)];
  auto& rowB = layerMatrix_[static_cast<size_t>(layerB)];
  rowA = ignore ? rowA & ~bitB : rowA | bitB;
  rowB = ignore ? rowB & ~bitA : rowB | bitA;
  // Pairs already found were filtered under the old matrix.
  for (Rigidbody* b : bodies_) {
    if (b->inWorld_) RefreshPairs(b->body_.get());
  }
  for (Collider* c : colliders_) {
    if (c->objectInWorld_) RefreshPairs(c->object_.get());
  }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
  return !LayersCollide(layerA, layerB);
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  // An id is given here if the collider has none yet, so a pair can be ignored before either
  // collider is registered. AddCollider keeps an id that is already set.
  if (a->id_ == 0) a->id_ = nextId_++;
  if (b->id_ == 0) b->id_ = nextId_++;
  // The smaller id goes first, so (7, 4) and (4, 7) are one entry, {4, 7}. The list stays sorted
  // and free of duplicates, which the binary search in GetIgnoreCollision relies on.
  const auto key = std::minmax(a->id_, b->id_);
  const std::pair<uint64_t, uint64_t> pair{key.first, key.second};
  auto it = std::lower_bound(ignoredPairs_.begin(), ignoredPairs_.end(), pair);
  const bool present = it != ignoredPairs_.end() && *it == pair;
  if (present == ignore) return;
  if (ignore) {
    ignoredPairs_.insert(it, pair);
  } else {
    ignoredPairs_.erase(it);
  }
  // The list is changed before this refresh, so that the pairs are found again under the new rule.
  // A collider that is part of a compound has no object in the world, so its whole body is
  // refreshed.
  for (Collider* c : {a, b}) {
    if (c->objectInWorld_) {
      RefreshPairs(c->object_.get());
    } else if (c->body_ && c->body_->inWorld_) {
      RefreshPairs(c->body_->body_.get());
    }
  }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider* a, const Collider* b) const {
  if (!a || !b || a->id_ == 0 || b->id_ == 0) return false;
  const auto key = std::minmax(a->id_, b->id_);
  return std::binary_search(ignoredPairs_.begin(), ignoredPairs_.end(),
                            std::pair<uint64_t, uint64_t>{key.first, key.second});
}

// Colliders of one body never collide with each other. Two colliders without a body both hold
// null, so they pass on to the layer and pair tests.
bool PhysicsWorld::ShouldCollide(const Collider& a, const Collider& b) const {
  if (a.body_ && a.body_ == b.body_) return false;
  if (!LayersCollide(a.sceneObject().layer(), b.sceneObject().layer())) return false;
  return !GetIgnoreCollision(&a, &b);
}

void PhysicsWorld::RefreshPairs(btCollisionObject* object) {
  // Removing and adding again drops the object's pairs with their cached
  // contacts; the broadphase then finds them anew through the filter.
  if (!object || !object->getBroadphaseHandle()) return;
  // The upcast gives null for a plain collision object, which needs the other pair of calls. Both
  // branches add with the same group and a full mask, so Bullet's group bits rule out no pair.
  if (auto* body = btRigidBody::upcast(object)) {
    bullet_->world.removeRigidBody(body);
    bullet_->world.addRigidBody(body, btBroadphaseProxy::DefaultFilter,
                                btBroadphaseProxy::AllFilter);
  } else {
    bullet_->world.removeCollisionObject(object);
    bullet_->world.addCollisionObject(object, btBroadphaseProxy::DefaultFilter,
                                      btBroadphaseProxy::AllFilter);
  }
}

// ---------------------------------------------------------------------------
// Registration

void PhysicsWorld::AddBody(Rigidbody& body) {
  if (body.world_ == this) return;
  body.world_ = this;
  // The id survives RemoveBody, so a body that comes back takes its old place in the order.
  if (body.id_ == 0) body.id_ = nextId_++;
  bodies_.push_back(&body);
  std::sort(bodies_.begin(), bodies_.end(),
            [](const Rigidbody* x, const Rigidbody* y) { return x->id_ < y->id_; });
  // No collider is attached yet, so the rebuild below enters the body with its empty shape.
  // structureDirty_ makes the next EnsureStructure hand it the colliders under its object.
  body.compoundDirty_ = true;
  body.syncedVersion_ = ~uint64_t{0};
  structureDirty_ = true;
  // In the world at once, so that game code may push it before the next step.
  RebuildCompound(body);
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
  if (body.world_ != this) return;
  RemoveBodyFromWorld(body);
  // These colliders stay registered. With structureDirty_ set below, EnsureStructure finds them
  // another body up the hierarchy or makes them static.
  for (Collider* c : colliders_) {
    if (c->body_ == &body) Detach(*c);
  }
  // The detached colliders may go while the body waits outside the world.
  body.body_->setCollisionShape(body.emptyShape_.get());
  body.compound_.reset();
  body.compoundDirty_ = true;
  body.world_ = nullptr;
  std::erase(bodies_, &body);
  structureDirty_ = true;
}

void PhysicsWorld::AddCollider(Collider& collider) {
  if (collider.world_ == this) return;
  collider.world_ = this;
  if (collider.id_ == 0) collider.id_ = nextId_++;
  colliders_.push_back(&collider);
  std::sort(colliders_.begin(), colliders_.end(),
            [](const Collider* x, const Collider* y) { return x->id_ < y->id_; });
  structureDirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  if (collider.world_ != this) return;
  ForgetPairsOf(collider);
  // Read before Detach, which clears collider.body_.
  Rigidbody* body = collider.body_;
  Detach(collider);
  // The body must not keep the shape that is about to go.
  if (body && body->compoundDirty_) RebuildCompound(*body);
  // The collider keeps its id, so without this a collider added again would still ignore its
  // former partners.
  std::erase_if(ignoredPairs_,
                [&](const auto& p) { return p.first == collider.id_ || p.second == collider.id_; });
  collider.world_ = nullptr;
  std::erase(colliders_, &collider);
  structureDirty_ = true;
  retiredShapes_.clear();
}

// ---------------------------------------------------------------------------
// Structure

Rigidbody* PhysicsWorld::FindBody(const Collider& collider) const {
  // The walk starts at the collider's own object and goes up through the parents, so the nearest
  // body wins.
  for (const SceneObject* o = &collider.sceneObject(); o; o = o->parent()) {
    // The remembered look-up answers the usual case (none, or one body of this world);
    // only a body of another world sends us through the object's components.
    Rigidbody* first = o->GetComponent<Rigidbody>();
    if (!first) continue;
    if (first->world_ == this) return first;
    // The first body found belongs elsewhere, but the same object may carry a second one that is
    // in this world. If none fits, the walk goes on to the parent.
    for (const auto& component : o->components()) {
      auto* body = dynamic_cast<Rigidbody*>(component.get());
      if (body && body->world_ == this && !body->IsDestroyRequested()) return body;
    }
  }
  return nullptr;
}

// With local versions root 3, body 5 and collider 2, the totals are 10 and 8, and the difference
// is 2. Moving the body makes them 11 and 9, still 2; moving the collider makes it 3.
uint64_t PhysicsWorld::RelativeVersion(const Collider& collider, const Rigidbody& body) {
  // A version is the sum of the local versions up the chain, so the difference
  // counts only the moves between the collider and its body.
  return collider.transform().version() - body.transform().version();
}

// Expects a detached collider, otherwise the old body's list would keep it. The body may be null
// just for the roles that fall to the default case, as the others use it at once.
void PhysicsWorld::Attach(Collider& collider, Rigidbody* body, Collider::Role role) {
  collider.body_ = body;
  collider.role_ = role;
  collider.ref_ = detail::BulletRef{body, &collider};
  // A value that no real version is expected to equal, so the next comparison counts as a change
  // and the placement is worked out afresh.
  collider.seenVersion_ = ~uint64_t{0};
  collider.builtTrigger_ = collider.isTrigger;
  // Inserts by id into whichever list it is given. The list's element type picks the cast, so the
  // wheel list gets a WheelCollider pointer; that holds because EnsureStructure gives the Wheel
  // role just to colliders of that kind.
  auto insert = [&collider](auto& list) {
    using Ptr = typename std::decay_t<decltype(list)>::value_type;
    auto* typed = static_cast<Ptr>(&collider);
    auto at = std::lower_bound(list.begin(), list.end(), typed,
                               [](const auto* x, const auto* y) { return x->id_ < y->id_; });
    list.insert(at, typed);
  };
  switch (role) {
    case Collider::Role::BodyShape:
      insert(body->shapes_);
      body->compoundDirty_ = true;
      break;
    case Collider::Role::BodyTrigger:
      insert(body->triggers_);
      break;
    case Collider::Role::Wheel:
      insert(body->wheels_);
      break;
    default:
      break;
  }
}

// Uses the role the collider still has to find the list it sits in, so it must run before a new
// role is set. The Bullet object leaves the world but is kept, and EnsureOwnObject can use it
// again.
void PhysicsWorld::Detach(Collider& collider) {
  RemoveOwnObject(collider);
  if (Rigidbody* body = collider.body_) {
    switch (collider.role_) {
      case Collider::Role::BodyShape:
        std::erase(body->shapes_, &collider);
        body->compoundDirty_ = true;
        break;
      case Collider::Role::BodyTrigger:
        std::erase(body->triggers_, &collider);
        break;
      case Collider::Role::Wheel:
        std::erase(body->wheels_, static_cast<WheelCollider*>(&collider));
        break;
      default:
        break;
    }
  }
  collider.body_ = nullptr;
  collider.role_ = Collider::Role::None;
  collider.ref_ = {};
}

void PhysicsWorld::EnsureStructure() {
  if (!structureDirty_) return;
  structureDirty_ = false;
  for (Collider* c : colliders_) {
    Rigidbody* body = FindBody(*c);
    Collider::Role role;
    // A wheel works only through a body, so without one it gets no role. isTrigger is not looked
    // at for wheels.
    if (c->kind_ == Collider::Kind::Wheel) {
      role = body ? Collider::Role::Wheel : Collider::Role::None;
    } else if (!body) {
      role = Collider::Role::Static;
    } else {
      role = c->isTrigger ? Collider::Role::BodyTrigger : Collider::Role::BodyShape;
    }
    // Colliders whose body and role are unchanged are left alone, so their compounds are not
    // rebuilt for nothing.
    if (body != c->body_ || role != c->role_) {
      Detach(*c);
      Attach(*c, body, role);
    }
  }
  // Compounds come before the objects below, because a body trigger is placed relative to the
  // centre of mass that RebuildCompound computes.
  for (Rigidbody* b : bodies_) {
    if (b->compoundDirty_) RebuildCompound(*b);
  }
  for (Collider* c : colliders_) {
    if (c->role_ == Collider::Role::Static || c->role_ == Collider::Role::BodyTrigger) {
      EnsureOwnObject(*c);
    }
  }
  // Safe to free just here: until the rebuilds above, a compound could still hold pointers to the
  // replaced shapes.
  retiredShapes_.clear();
}

void PhysicsWorld::EnsureShape(Collider& collider) {
  const Vec3 scale = AbsScale(collider.transform().lossyScale());
  const auto fields = collider.ShapeFields();
  // Scale is compared along with the fields because it is built into the shape: scaling the object
  // needs a new shape even when no field changed.
  if (collider.shape_ && fields == collider.builtFields_ && scale == collider.builtScale_) return;
  // A compound or the collider's own object may still refer to the old shape, so it is parked
  // rather than destroyed.
  if (collider.shape_) retiredShapes_.push_back(std::move(collider.shape_));
  collider.shape_ = collider.BuildShape(scale);
  collider.builtFields_ = fields;
  collider.builtScale_ = scale;
  if (!collider.shape_) return;
  collider.shape_->setUserPointer(&collider);
  btVector3 lo, hi;
  collider.shape_->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 half = (hi - lo) * 0.5f;
  // Half the thinnest side of the bounds, at least 0.01. Bounds of 2 × 0.1 × 4 give 0.05.
  collider.sweepExtent_ = std::max(0.01f, std::min({half.x(), half.y(), half.z()}));
  // Taking the object out and adding it again drops the pairs and contacts cached for the old
  // shape. An object outside the world just gets the new pointer.
  if (collider.object_) {
    const bool wasIn = collider.objectInWorld_;
    if (wasIn) bullet_->world.removeCollisionObject(collider.object_.get());
    collider.object_->setCollisionShape(collider.shape_.get());
    if (wasIn) {
      bullet_->world.addCollisionObject(collider.object_.get(), btBroadphaseProxy::DefaultFilter,
                                        btBroadphaseProxy::AllFilter);
    }
  }
}

void PhysicsWorld::EnsureOwnObject(Collider& collider) {
  EnsureShape(collider);
  if (!collider.shape_) return;
  if (!collider.object_) {
    collider.object_ = std::make_unique<btCollisionObject>();
    collider.object_->setCollisionShape(collider.shape_.get());
  }
  btCollisionObject& o = *collider.object_;
  // The object may have served another role before, so all three flags are cleared first and then
  // set to suit the present one.
  int flags = o.getCollisionFlags() &
              ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT |
                btCollisionObject::CF_KINEMATIC_OBJECT);
  flags |= collider.role_ == Collider::Role::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                    : btCollisionObject::CF_KINEMATIC_OBJECT;
  // Bullet still finds the contacts of such an object but applies no push from them.
  if (collider.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  o.setUserPointer(&collider.ref_);
  o.setFriction(0.6f);
  collider.builtTrigger_ = collider.isTrigger;
  collider.builtLayer_ = collider.sceneObject().layer();
  // Placed before it is added, so the broadphase takes it in with the right bounds.
  PlaceOwnObject(collider);
  if (!collider.objectInWorld_) {
    bullet_->world.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter,
                                      btBroadphaseProxy::AllFilter);
    collider.objectInWorld_ = true;
  }
}

void PhysicsWorld::RemoveOwnObject(Collider& collider) {
  if (collider.objectInWorld_) {
    bullet_->world.removeCollisionObject(collider.object_.get());
    collider.objectInWorld_ = false;
  }
}

void PhysicsWorld::PlaceOwnObject(Collider& collider) {
  if (!collider.object_) return;
  btTransform t;
  if (collider.role_ == Collider::Role::BodyTrigger && collider.body_) {
    Rigidbody& body = *collider.body_;
    // The offset to the body is worked out again only when something between the two has moved.
    // While the body moves alone, the stored offset is reused.
    if (RelativeVersion(collider, body) != collider.seenVersion_) {
      // Placement relative to the body's centre of mass.
      const Transform& bt = body.transform();
      const Quat inv = glm::conjugate(bt.rotation());
      const Vec3 worldCenter = collider.transform().TransformPoint(collider.center);
      // With an unturned body at x = 10, comOffset_ 1 and the collider's centre at 13, this gives
      // 2. Bullet's body origin is the centre of mass, 11, and 11 + 2 lands on 13 again.
      collider.localPosition_ = inv * (worldCenter - bt.position()) - body.comOffset_;
      collider.localRotation_ = inv * collider.transform().rotation();
      collider.seenVersion_ = RelativeVersion(collider, body);
    }
    t = body.body_->getWorldTransform() * ToBt(collider.localPosition_, collider.localRotation_);
  } else {
    const Transform& tr = collider.transform();
    t = ToBt(tr.TransformPoint(collider.center), tr.rotation());
    // Static colliders store the full version here, body triggers the relative one. The two cannot
    // be mixed up, since Attach resets the field when the role changes.
    collider.seenVersion_ = tr.version();
  }
  collider.object_->setWorldTransform(t);
  collider.object_->setInterpolationWorldTransform(t);
  // Outside the world there are no bounds to update and no pairs to wake.
  if (!collider.objectInWorld_) return;
  bullet_->world.updateSingleAabb(collider.object_.get());
  // Triggers hold nothing up; a moved solid may leave a sleeping body hanging.
  if (collider.role_ == Collider::Role::Static && !collider.isTrigger) {
    WakeNeighbours(*collider.object_);
  }
}

// The pair cache holds objects whose bounds overlap, so a body that is merely close is woken too.
// The whole cache is scanned, so the cost grows with all pairs in the world, not just this
// object's.
void PhysicsWorld::WakeNeighbours(const btCollisionObject& object) {
  // A static collider moved by game code: bodies asleep against it must notice.
  const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
  btBroadphasePairArray& pairs = bullet_->world.getPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    const btBroadphasePair& pair = pairs[i];
    if (pair.m_pProxy0 != proxy && pair.m_pProxy1 != proxy) continue;
    const btBroadphaseProxy* other = pair.m_pProxy0 == proxy ? pair.m_pProxy1 : pair.m_pProxy0;
    const detail::BulletRef* ref =
        RefOf(static_cast<const btCollisionObject*>(other->m_clientObject));
    if (ref && ref->body) ref->body->Wake();
  }
}

void PhysicsWorld::RemoveBodyFromWorld(Rigidbody& body) {
  if (!body.inWorld_) return;
  bullet_->world.removeRigidBody(body.body_.get());
  body.inWorld_ = false;
}

// Reads builtGravity_, so ApplyBodyFlags must have recorded the current choice first, as it has in
// both callers.
void PhysicsWorld::AddBodyToWorld(Rigidbody& body) {
  if (body.inWorld_) return;
  bullet_->world.addRigidBody(body.body_.get(), btBroadphaseProxy::DefaultFilter,
                              btBroadphaseProxy::AllFilter);
  body.inWorld_ = true;
  // Adding resets gravity to the world's; keep the body's own choice.
  if (!body.builtGravity_) body.body_->setGravity(btVector3(0, 0, 0));
}

// Rebuilds shape, centre of mass and inertia from the attached colliders while the body is out of
// the world, then puts it back at its scene placement. The seen and built values are recorded on
// the way, so the next SyncIn finds nothing changed.
void PhysicsWorld::RebuildCompound(Rigidbody& body) {
  RemoveBodyFromWorld(body);
  const Transform& bt = body.transform();
  const Vec3 bodyPos = bt.position();
  const Quat bodyRot = bt.rotation();
  const Quat inv = glm::conjugate(bodyRot);
  const Vec3 bodyScale = bt.lossyScale();

  struct Part {
    Collider* collider;
    Vec3 position;
    Quat rotation;
    float volume;
  };
  // Compound child i is shapes_[i]: colliders without a shape (an empty mesh) go last.
  for (Collider* c : body.shapes_) EnsureShape(*c);
  // Sorted again because an earlier partition may have moved a collider that has since gained a
  // shape. With ids 2, 5, 9 and no shape for 5, the order becomes 2, 9, 5, and compound children 0
  // and 1 are 2 and 9.
  std::sort(body.shapes_.begin(), body.shapes_.end(),
            [](const Collider* x, const Collider* y) { return x->id_ < y->id_; });
  std::stable_partition(body.shapes_.begin(), body.shapes_.end(),
                        [](const Collider* c) { return c->shape_ != nullptr; });
  std::vector<Part> parts;
  float totalVolume = 0.f;
  Vec3 weighted{0.f, 0.f, 0.f};
  for (Collider* c : body.shapes_) {
    EnsureShape(*c);
    if (!c->shape_) continue;
    const Transform& ct = c->transform();
    const Vec3 s = AbsScale(ct.lossyScale());
    // Only the body's position and rotation are taken out, so part positions are in body axes but
    // at world size, scale included.
    Part part{c, inv * (ct.TransformPoint(c->center) - bodyPos), inv * ct.rotation(),
              c->UnitVolume() * s.x * s.y * s.z};
    totalVolume += part.volume;
    weighted += part.position * part.volume;
    c->seenVersion_ = RelativeVersion(*c, body);
    c->builtCenter_ = c->center;
    c->builtLayer_ = c->sceneObject().layer();
    c->builtTrigger_ = c->isTrigger;
    parts.push_back(part);
  }
  // A centre set by game code is in the object's local units and is scaled here. Otherwise it is
  // the average weighted by volume: volumes 1 and 3 at x = 0 and 4 give 12 / 4 = 3. With no volume
  // at all it falls on the object's origin.
  if (body.centerOfMassSet_) {
    body.comOffset_ = body.centerOfMass_ * bodyScale;
  } else {
    body.comOffset_ = totalVolume > 0.f ? weighted / totalVolume : Vec3(0.f);
    body.centerOfMass_ =
        Vec3(SafeDivide(body.comOffset_.x, bodyScale.x), SafeDivide(body.comOffset_.y, bodyScale.y),
             SafeDivide(body.comOffset_.z, bodyScale.z));
  }

  // The old compound lives until the end of the method, as the Bullet body points at it until
  // setCollisionShape below.
  std::unique_ptr<btCompoundShape> old = std::move(body.compound_);
  body.compound_ = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
  // Inertia per kilogram: each part's own, turned into body axes (diagonal kept),
  // moved to the centre of mass.
  Vec3 inertia{0.f, 0.f, 0.f};
  for (const Part& part : parts) {
    const Vec3 local = part.position - body.comOffset_;
    part.collider->localPosition_ = local;
    part.collider->localRotation_ = part.rotation;
    body.compound_->addChildShape(ToBt(local, part.rotation), part.collider->shape_.get());
    // The parts' shares add up to one kilogram. If no part has volume, they split it equally
    // instead of dividing by zero.
    const float share =
        totalVolume > 0.f ? part.volume / totalVolume : 1.f / static_cast<float>(parts.size());
    btVector3 own;
    part.collider->shape_->calculateLocalInertia(share, own);
    const glm::mat3 r = glm::mat3_cast(part.rotation);
    for (int k = 0; k < 3; ++k) {
      float sum = 0.f;
      // glm stores columns first, so r[j][k] is row k, column j, and this sums the squared row
      // entries times the part's own inertia. A quarter turn about Z turns (1, 2, 3) into (2, 1,
      // 3).
      for (int j = 0; j < 3; ++j) sum += r[j][k] * r[j][k] * own[j];
      // The second term is the parallel axis rule. A share of 0.5 at (2, 0, 0) adds nothing about
      // X and 0.5 × 4 = 2 about Y and Z.
      inertia[k] += sum + share * (glm::dot(local, local) - local[k] * local[k]);
    }
  }
  if (parts.empty()) inertia = Vec3(0.1f);
  // Bullet reads zero inertia as an axis that cannot be turned, so a small floor keeps each axis
  // free.
  for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], 1e-6f);
  // Kept per kilogram; ApplyBodyFlags multiplies by the mass, so a change of mass needs no new
  // compound.
  body.inertia_ = inertia;
  body.body_->setCollisionShape(parts.empty()
                                    ? body.emptyShape_.get()
                                    : static_cast<btCollisionShape*>(body.compound_.get()));
  body.sweepExtent_ = 0.f;
  if (!parts.empty()) {
    btVector3 lo, hi;
    body.compound_->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    body.sweepExtent_ = std::max(0.01f, std::min({half.x(), half.y(), half.z()}));
    // Bullet's continuous collision: a body that moves further than its thinnest
    // half in one step is swept as a sphere, so it cannot pass through a wall.
    body.body_->setCcdMotionThreshold(body.sweepExtent_);
    body.body_->setCcdSweptSphereRadius(body.sweepExtent_ * 0.8f);
  }
  body.builtMass_ = -1.f;  // mass properties again
  ApplyBodyFlags(body);
  // Bullet's origin is the centre of mass, not the object's. An object at (10, 0, 0) with offset
  // (1, 0, 0), turned 90° about Y, has its Bullet body at (10, 0, -1).
  const btTransform t = ToBt(bodyPos + bodyRot * body.comOffset_, bodyRot);
  body.body_->setWorldTransform(t);
  body.body_->setInterpolationWorldTransform(t);
  body.syncedVersion_ = bt.version();
  body.compoundDirty_ = false;
  AddBodyToWorld(body);
  // Trigger offsets are measured from the centre of mass, which may just have moved.
  for (Collider* c : body.triggers_) c->seenVersion_ = ~uint64_t{0};
  old.reset();
}

// Carries mass, kinematic state, gravity and constraints over to Bullet. A body switching between
// kinematic and dynamic leaves the world for the change and is added again at the end;
// RebuildCompound calls this with the body already out and adds it itself.
void PhysicsWorld::ApplyBodyFlags(Rigidbody& body) {
  btRigidBody& rb = *body.body_;
  const bool kinematicChanged = body.builtKinematic_ != body.isKinematic;
  const bool wasIn = body.inWorld_;
  if (kinematicChanged && wasIn) RemoveBodyFromWorld(body);
  // Bullet treats a mass of zero as immovable, so a dynamic body gets at least a tiny one.
  const float mass = std::max(body.mass, 1e-7f);
  int flags = rb.getCollisionFlags();
  if (body.isKinematic) {
    rb.setMassProps(0.f, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // Comes after setMassProps, which marks a body of zero mass as static; writing back the flags
    // read earlier undoes that mark.
    rb.setCollisionFlags(flags);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    rb.setCollisionFlags(flags);
    rb.setMassProps(mass, ToBt(body.inertia_ * mass));
    // The plain setter does not leave DISABLE_DEACTIVATION, so a body that was kinematic could
    // never sleep again without the forced change.
    if (kinematicChanged || rb.getActivationState() == DISABLE_DEACTIVATION) {
      rb.forceActivationState(ACTIVE_TAG);
    }
    rb.activate(true);
  }
  // setMassProps changes just the local inertia; the tensor in world axes has to be worked out
  // from it.
  rb.updateInertiaTensor();
  // Must follow setMassProps, since Bullet turns the acceleration into a force with the mass it
  // has at that moment. The flag stops the world from putting its own gravity back when the body
  // is added.
  if (body.useGravity) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(ToBt(gravity_));
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
  if (body.constraints != body.builtConstraints_ ||
      rb.getLinearFactor() != ToBt(body.FrozenLinearMask())) {
    // Forces added before the constraints changed must not move a frozen axis.
    const btVector3 force = rb.getTotalForce(), torque = rb.getTotalTorque();
    rb.clearForces();
    rb.setLinearFactor(ToBt(body.FrozenLinearMask()));
    rb.setAngularFactor(ToBt(body.FrozenAngularMask()));
    rb.applyCentralForce(force * rb.getLinearFactor());
    rb.applyTorque(torque);
    // Speed already gained along an axis now frozen must go too: (3, -2, 0) with Y frozen becomes
    // (3, 0, 0).
    rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
    rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
  }
  // Stores the mass as game code set it, not the raised one. Otherwise a mass of 0 would look
  // changed on every step.
  body.builtMass_ = body.mass;
  body.builtKinematic_ = body.isKinematic;
  body.builtGravity_ = body.useGravity;
  body.builtConstraints_ = body.constraints;
  if (kinematicChanged && wasIn) AddBodyToWorld(body);
}

// ---------------------------------------------------------------------------
// Stepping

void PhysicsWorld::SyncIn(float dt) {
  // Roles and body pointers must be up to date first, because the loop below follows c->body_ for
  // each collider that is not static.
  EnsureStructure();
  // Changes game code made to colliders since the last step.
  for (Collider* c : colliders_) {
    if (c->role_ == Collider::Role::None || c->role_ == Collider::Role::Wheel) continue;
    if (c->isTrigger != c->builtTrigger_) {
      structureDirty_ = true;  // moves between the compound and an object of its own
      continue;
    }
    const bool fieldsChanged = c->ShapeFields() != c->builtFields_ || c->center != c->builtCenter_;
    const int layer = c->sceneObject().layer();
    const uint64_t version = c->role_ == Collider::Role::Static ? c->transform().version()
                                                                : RelativeVersion(*c, *c->body_);
    // The walk up the parents is made only when the version differs, so colliders at rest cost one
    // comparison.
    if (version != c->seenVersion_ && FindBody(*c) != c->body_) {
      structureDirty_ = true;  // moved under another body (or out from under one)
      continue;
    }
    // Any change of form or placement needs a new compound. A change of layer alone just needs the
    // body's pairs filtered again.
    if (c->role_ == Collider::Role::BodyShape) {
      if (fieldsChanged || version != c->seenVersion_) {
        c->body_->compoundDirty_ = true;
      } else if (layer != c->builtLayer_) {
        c->builtLayer_ = layer;
        RefreshPairs(c->body_->body_.get());
      }
      continue;
    }
    if (fieldsChanged || version != c->seenVersion_) {
      EnsureShape(*c);  // the scale may have changed too
      c->builtCenter_ = c->center;
      // A new centre or scale can shift the trigger while the relative version stays the same, so
      // PlaceOwnObject is made to work the offset out again.
      if (c->role_ == Collider::Role::BodyTrigger) c->seenVersion_ = ~uint64_t{0};
      PlaceOwnObject(*c);
    }
    if (layer != c->builtLayer_) {
      c->builtLayer_ = layer;
      RefreshPairs(c->object_.get());
    }
  }
  EnsureStructure();
  // The loop above marks compounds without setting structureDirty_, in which case EnsureStructure
  // returns at once and they are rebuilt here.
  for (Rigidbody* b : bodies_) {
    if (b->compoundDirty_) RebuildCompound(*b);
  }

  for (Rigidbody* b : bodies_) {
    btRigidBody& rb = *b->body_;
    if (b->mass != b->builtMass_ || b->isKinematic != b->builtKinematic_ ||
        b->useGravity != b->builtGravity_ || b->constraints != b->builtConstraints_) {
      ApplyBodyFlags(*b);
    }
    const Transform& t = b->transform();
    // SyncOut and the target code below record the version after their own writes, so a difference
    // means a move from elsewhere, one by a parent included.
    if (t.version() != b->syncedVersion_) {
      // Game code moved the object: the body jumps there.
      const Quat rot = t.rotation();
      const btTransform placed = ToBt(t.position() + rot * b->comOffset_, rot);
      rb.setWorldTransform(placed);
      rb.setInterpolationWorldTransform(placed);
      b->syncedVersion_ = t.version();
      if (b->inWorld_) bullet_->world.updateSingleAabb(&rb);
      b->Wake();
    }
    // When just one target is set, the other half keeps its present value. The position is led
    // back from the centre of mass to the object's origin: centre 11 and offset 1, unturned, give
    // 10.
    if (b->hasTargetPosition_ || b->hasTargetRotation_) {
      const btTransform& now = rb.getWorldTransform();
      const Quat rot = b->hasTargetRotation_ ? b->targetRotation_ : ToQuat(now.getRotation());
      const Vec3 pos = b->hasTargetPosition_
                           ? b->targetPosition_
                           : ToVec(now.getOrigin()) - ToQuat(now.getRotation()) * b->comOffset_;
      // The centre is worked out with the new rotation, so a target rotation alone turns the body
      // about its object's origin, not its centre of mass.
      const btTransform target = ToBt(pos + rot * b->comOffset_, rot);
      rb.setWorldTransform(target);
      // A kinematic body keeps its old interpolation placement: Bullet turns the
      // difference into the velocity with which it pushes others.
      if (!b->isKinematic) rb.setInterpolationWorldTransform(target);
      if (b->inWorld_) bullet_->world.updateSingleAabb(&rb);
      b->hasTargetPosition_ = b->hasTargetRotation_ = false;
      Transform& tr = b->transform();
      tr.SetPositionAndRotation(pos, rot);
      b->syncedVersion_ = tr.version();
      b->Wake();
    }
    if (b->Dynamic() && rb.isActive()) {
      const Vec3 linearMask = b->FrozenLinearMask();
      const Vec3 angularMask = b->FrozenAngularMask();
      Vec3 v = ToVec(rb.getLinearVelocity()) * linearMask;
      Vec3 w = ToVec(rb.getAngularVelocity()) * angularMask;
      // With drag 0.5 and dt 0.02 the speed is multiplied by 0.99. Drag 60 would give 1 - 1.2, and
      // the clamp to 0 stops the body instead of reversing it.
      v *= std::max(0.f, 1.f - b->drag * dt);
      w *= std::max(0.f, 1.f - b->angularDrag * dt);
      const float speed = glm::length(w);
      const float limit = std::max(0.f, b->maxAngularVelocity);
      // Scales the whole vector, so the axis of turning is kept. As the limit is never negative,
      // speed is above zero here and the division holds.
      if (speed > limit) w *= limit / speed;
      rb.setLinearVelocity(ToBt(v));
      rb.setAngularVelocity(ToBt(w));
    }
    // Taken after placement and damping, but before wheels and Bullet act on the body.
    b->preStepVelocity_ = ToVec(rb.getLinearVelocity());
    b->preStepCenter_ = ToVec(rb.getWorldTransform().getOrigin());
    b->preStepRotation_ = ToQuat(rb.getWorldTransform().getRotation());
    for (Collider* c : b->triggers_) PlaceOwnObject(*c);
  }
  // A loop of its own, so that every body stands at its placement for this step before the first
  // vehicle is stepped.
  for (Rigidbody* b : bodies_) {
    if (!b->wheels_.empty() && b->inWorld_) WheelCollider::StepVehicle(*this, *b, dt);
  }
  retiredShapes_.clear();
}

// Skipped bodies keep both transform and syncedVersion_, so a later move by game code still shows
// up in SyncIn.
void PhysicsWorld::SyncOut() {
  for (Rigidbody* b : bodies_) {
    if (!b->inWorld_) continue;
    btRigidBody& rb = *b->body_;
    // Kinematic bodies went where game code put them (written before the step).
    if (!b->Dynamic() || !rb.isActive()) continue;
    const btTransform& t = rb.getWorldTransform();
    const Quat rot = ToQuat(t.getRotation());
    Transform& tr = b->transform();
    // The reverse of the placement in SyncIn: the turned offset is taken off the centre of mass to
    // get the object's origin.
    tr.SetPositionAndRotation(ToVec(t.getOrigin()) - rot * b->comOffset_, rot);
    b->syncedVersion_ = tr.version();
  }
}

// The order matters: each stage reads what the one before it left in Bullet or in the scene. A dt
// of zero or less does nothing, not even picking up changes.
void PhysicsWorld::FixedStep(Engine& /*engine*/, float dt) {
  if (dt <= 0.f) return;
  SyncIn(dt);
  // One Bullet step of exactly dt: no accumulator of Bullet's own, no interpolation.
  bullet_->world.stepSimulation(dt, 0, dt);
  ++stepCount_;
  // Runs before SyncOut, so that whatever it changes in a body reaches the scene in the same step.
  ClampFastBodies();
  SyncOut();
  // The bodies have moved since SyncIn placed their triggers, so the triggers are brought along
  // before pairs are collected.
  for (Rigidbody* b : bodies_) {
    for (Collider* c : b->triggers_) PlaceOwnObject(*c);
  }
  current_.clear();
  CollectPairs();
  SweepFastBodies();
  DispatchEvents();
}

}  // namespace rampline::engine::physics
