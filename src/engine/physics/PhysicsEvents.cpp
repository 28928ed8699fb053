// Contacts and triggers: which collider pairs touch after a step, and the
// begin, enter and exit callbacks that follow from the change. Bullet reports a
// pair once per manifold and point, up to several manifolds per pair: we fold
// them into one record per collider pair, so every event goes out once.
#include <algorithm>

#include "engine/SceneObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsBullet.h"

namespace rampline::engine::physics {
namespace {

// Contacts begin closer than this; once begun they last while Bullet keeps a point.
constexpr float kContactBeginDistance = 0.005f;

// The objects whose components hear about a collider: its own, and the one
// carrying its rigid body.
std::vector<Handle<SceneObject>> Receivers(Collider& c) {
  std::vector<Handle<SceneObject>> out{&c.sceneObject()};
  if (Rigidbody* body = c.attachedRigidbody(); body && &body->sceneObject() != &c.sceneObject()) {
    out.emplace_back(&body->sceneObject());
  }
  return out;
}

template <class F>
void CallComponents(const std::vector<Handle<SceneObject>>& receivers, F&& call) {
  for (const auto& handle : receivers) {
    SceneObject* object = handle.get();
    if (!object || object->IsDestroyRequested()) continue;
    std::vector<Handle<Component>> components;
    components.reserve(object->components().size());
    for (const auto& c : object->components()) components.emplace_back(c.get());
    for (const auto& h : components) {
      Component* c = h.get();
      if (c && c->IsActiveAndEnabled()) call(*c);
    }
  }
}

TriggerContact TriggerAbout(Collider& other, Collider& own) {
  TriggerContact t;
  t.otherCollider = &other;
  t.otherObject = &other.sceneObject();
  t.otherTag = other.sceneObject().tag();
  t.otherName = other.sceneObject().name();
  t.ownCollider = &own;
  return t;
}

}  // namespace

void PhysicsWorld::CollectPairs() {
  btCollisionDispatcher& dispatcher = bullet_->dispatcher;
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const detail::BulletRef* r0 = RefOf(m->getBody0());
    const detail::BulletRef* r1 = RefOf(m->getBody1());
    if (!r0 || !r1) continue;
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      // Indices name the child of a body's compound shape (aligned with body 0 and 1).
      Collider* c0 = ColliderHit(m->getBody0(), pt.m_index0);
      Collider* c1 = ColliderHit(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool trigger = c0->isTrigger || c1->isTrigger;
      if (!trigger) {
        // Collisions need something that moves by itself.
        const bool dyn0 = c0->body_ && c0->body_->Dynamic();
        const bool dyn1 = c1->body_ && c1->body_->Dynamic();
        if (!dyn0 && !dyn1) continue;
      }
      PairRecord pair;
      pair.trigger = trigger;
      const bool zeroFirst = c0->id_ < c1->id_;
      pair.a = zeroFirst ? c0 : c1;
      pair.b = zeroFirst ? c1 : c0;
      pair.idA = pair.a->id_;
      pair.idB = pair.b->id_;
      const float distance = pt.getDistance();
      const float begin = trigger ? 0.f : kContactBeginDistance;
      if (distance >= begin) {
        // Not close enough to begin: counts only if the pair was already touching.
        const auto it = std::lower_bound(pairs_.begin(), pairs_.end(), pair);
        if (it == pairs_.end() || !it->SameKey(pair)) continue;
        if (trigger && distance > 0.01f) continue;
      }
      if (!trigger) {
        ContactPoint cp;
        cp.point = ToVec(pt.getPositionWorldOnB());
        // Bullet's normal points from body 1 toward body 0.
        const Vec3 n = ToVec(pt.m_normalWorldOnB);
        cp.normal = zeroFirst ? n : -n;
        cp.separation = distance;
        pair.points.push_back(cp);
      }
      current_.push_back(std::move(pair));
    }
  }
}

void PhysicsWorld::ForgetPairsOf(Collider& collider) {
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->a != &collider && it->b != &collider) {
      ++it;
      continue;
    }
    if (it->trigger && it->announced) {
      // Both sides hear the exit at the next step; the one leaving may be gone by then.
      pendingExits_.push_back({Receivers(*it->a), TriggerAbout(*it->b, *it->a)});
      pendingExits_.push_back({Receivers(*it->b), TriggerAbout(*it->a, *it->b)});
    }
    it = pairs_.erase(it);
  }
}

void PhysicsWorld::DispatchEvents() {
  std::sort(current_.begin(), current_.end());
  // Fold the records of one pair into one.
  std::vector<PairRecord> merged;
  merged.reserve(current_.size());
  for (auto& r : current_) {
    if (!merged.empty() && merged.back().SameKey(r)) {
      auto& into = merged.back().points;
      into.insert(into.end(), r.points.begin(), r.points.end());
    } else {
      merged.push_back(std::move(r));
    }
  }
  current_.clear();

  enum class Kind { Begin, Enter, Exit };
  struct Event {
    Kind kind;
    PairRecord pair;
    Handle<Component> a, b;  // the colliders, in case a callback frees one
  };
  std::vector<Event> events;
  size_t i = 0, j = 0;
  while (i < pairs_.size() || j < merged.size()) {
    if (j == merged.size() || (i < pairs_.size() && pairs_[i] < merged[j])) {
      if (pairs_[i].trigger && pairs_[i].announced)
        events.push_back({Kind::Exit, pairs_[i], pairs_[i].a, pairs_[i].b});
      ++i;
    } else if (i == pairs_.size() || merged[j] < pairs_[i]) {
      events.push_back(
          {merged[j].trigger ? Kind::Enter : Kind::Begin, merged[j], merged[j].a, merged[j].b});
      ++j;
    } else {
      merged[j].announced = pairs_[i].announced;
      ++i;
      ++j;
    }
  }
  pairs_ = std::move(merged);

  // Exits owed from colliders that left the world.
  std::vector<PendingExit> owed = std::move(pendingExits_);
  pendingExits_.clear();
  for (const PendingExit& e : owed) {
    CallComponents(e.receivers, [&](Component& c) { c.OnTriggerExit(e.contact); });
  }

  for (const Event& e : events) {
    if (!e.a || !e.b) continue;
    // A collider that left the world while earlier callbacks ran is no pair any more.
    const auto it = std::lower_bound(pairs_.begin(), pairs_.end(), e.pair);
    const bool stillPaired = it != pairs_.end() && it->SameKey(e.pair);
    if (e.kind == Kind::Exit) {
      CallComponents(Receivers(*e.pair.a),
                     [&](Component& c) { c.OnTriggerExit(TriggerAbout(*e.pair.b, *e.pair.a)); });
      CallComponents(Receivers(*e.pair.b),
                     [&](Component& c) { c.OnTriggerExit(TriggerAbout(*e.pair.a, *e.pair.b)); });
      continue;
    }
    if (!stillPaired) continue;
    Collider& a = *e.pair.a;
    Collider& b = *e.pair.b;
    // Objects being destroyed take part in no new events.
    if (a.IsDestroyRequested() || b.IsDestroyRequested() || a.sceneObject().IsDestroyRequested() ||
        b.sceneObject().IsDestroyRequested()) {
      continue;
    }
    it->announced = true;
    if (e.kind == Kind::Enter) {
      CallComponents(Receivers(a), [&](Component& c) { c.OnTriggerEnter(TriggerAbout(b, a)); });
      CallComponents(Receivers(b), [&](Component& c) { c.OnTriggerEnter(TriggerAbout(a, b)); });
      continue;
    }
    const Vec3 va = a.body_ ? a.body_->preStepVelocity_ : Vec3(0.f);
    const Vec3 vb = b.body_ ? b.body_->preStepVelocity_ : Vec3(0.f);
    auto contactAbout = [](Collider& other, const Vec3& relative,
                           const std::vector<ContactPoint>& points, bool flip) {
      Contact contact;
      contact.otherCollider = &other;
      contact.otherObject = &other.sceneObject();
      if (Rigidbody* body = other.attachedRigidbody()) contact.otherBody = &body->sceneObject();
      contact.otherTag = other.sceneObject().tag();
      contact.otherName = other.sceneObject().name();
      contact.relativeVelocity = relative;
      contact.points = points;
      if (flip) {
        for (auto& p : contact.points) p.normal = -p.normal;
      }
      return contact;
    };
    const Contact forA = contactAbout(b, va - vb, e.pair.points, false);
    const Contact forB = contactAbout(a, vb - va, e.pair.points, true);
    CallComponents(Receivers(a), [&](Component& c) { c.OnContactBegin(forA); });
    CallComponents(Receivers(b), [&](Component& c) { c.OnContactBegin(forB); });
  }
}

}  // namespace rampline::engine::physics
