#pragma once
// What a contact or trigger callback receives about the other party. The
// physics layer fills it; components read it in their callbacks.
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace rampline::engine {

class Component;
class SceneObject;

struct ContactPoint {
  Vec3 point{0.f, 0.f, 0.f};
  Vec3 normal{0.f, 1.f, 0.f};  // pointing toward the receiving body
  float separation = 0.f;
};

struct Contact {
  Handle<Component> otherCollider;  // the collider component of the other object
  Handle<SceneObject> otherObject;  // the object that collider sits on
  Handle<SceneObject> otherBody;    // the object carrying the other's rigid body, if any
  std::string otherTag;
  std::string otherName;
  Vec3 relativeVelocity{0.f, 0.f, 0.f};
  std::vector<ContactPoint> points;
};

// A trigger callback: the collider that entered or left, with its object.
struct TriggerContact {
  Handle<Component> otherCollider;
  Handle<SceneObject> otherObject;
  std::string otherTag;
  std::string otherName;
  Handle<Component> ownCollider;  // which of the receiver's colliders is involved
};

}  // namespace rampline::engine
