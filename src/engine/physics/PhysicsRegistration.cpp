// Installing the physics system and the content names of its components.
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace rampline::engine {

// Takes three forms: an integer of flag bits, one flag name, or an array of names, so 2,
// FreezePositionX and a list holding just that name all give the same value. Other JSON types,
// null among them, fail in the last branch.
void FieldCodec<physics::RigidbodyConstraints>::Read(const Json& j,
                                                     physics::RigidbodyConstraints& out,
                                                     LoadContext& ctx) {
  using C = physics::RigidbodyConstraints;
  // The last three names stand for several axes at once: FreezePosition is 2 + 4 + 8 = 14,
  // FreezeRotation is 16 + 32 + 64 = 112, and FreezeAll is both, 126.
  static constexpr std::pair<const char*, C> kNames[] = {
      {"None", C::None},
      {"FreezePositionX", C::FreezePositionX},
      {"FreezePositionY", C::FreezePositionY},
      {"FreezePositionZ", C::FreezePositionZ},
      {"FreezeRotationX", C::FreezeRotationX},
      {"FreezeRotationY", C::FreezeRotationY},
      {"FreezeRotationZ", C::FreezeRotationZ},
      {"FreezePosition", C::FreezePosition},
      {"FreezeRotation", C::FreezeRotation},
      {"FreezeAll", C::FreezeAll},
  };
  // Matches whole names with case counted. The lambda has no value to give after Fail, so it
  // relies on Fail not returning.
  auto byName = [&](const std::string& name) {
    for (const auto& [n, v] : kNames) {
      if (name == n) return v;
    }
    ctx.Fail("unknown constraint '" + name + "'");
  };
  // A number with a fraction is no integer and ends in the last branch.
  if (j.is_number_integer()) {
    const int64_t v = j.get<int64_t>();
    // 126 has the six axis bits set and bit 0 clear. So 18 (FreezePositionX and FreezeRotationX)
    // passes, while 1, 19 and 128 fail.
    if (v < 0 || (v & ~int64_t{126}) != 0) ctx.Fail("constraint flags out of range");
    out = static_cast<C>(v);
  } else if (j.is_string()) {
    out = byName(j.get<std::string>());
  } else if (j.is_array()) {
    // An empty array leaves None. Names are joined with OR, so repeats and order do not matter:
    // FreezePositionX with FreezeRotation gives 2 | 112 = 114.
    C all = C::None;
    for (size_t i = 0; i < j.size(); ++i) {
      LoadContext::PathScope at(ctx, i);
      if (!j[i].is_string()) ctx.Fail("expected a constraint name");
      all = all | byName(j[i].get<std::string>());
    }
    out = all;
  } else {
    ctx.Fail(std::string("expected constraint flags, found ") + JsonTypeName(j));
  }
}

}  // namespace rampline::engine

namespace rampline::engine::physics {

// Can be called for each engine: the registry is global, and the static below lets the
// registration run once per process, even with several threads calling.
void RegisterPhysicsTypes() {
  static const bool once = [] {
    auto& registry = ComponentRegistry::Global();
    registry.Register<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints)
        .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
        .FieldFn("centerOfMass",
                 [](Rigidbody& body, const Json& j, LoadContext& ctx) {
                   // The centre goes through its setter instead of a member pointer, because
                   // RebuildCompound works the centre out from the colliders unless
                   // centerOfMassSet_ is set.
                   Vec3 v;
                   FieldCodec<Vec3>::Read(j, v, ctx);
                   body.SetCenterOfMass(v);
                 })
        .Method("WakeUp", &Rigidbody::WakeUp)
        .Method("Sleep", &Rigidbody::Sleep);
    // The box, sphere, capsule and mesh types take these two fields over through Inherits.
    registry.Register<Collider>("Collider")
        .Field("isTrigger", &Collider::isTrigger)
        .Field("center", &Collider::center);
    registry.Register<BoxCollider>("BoxCollider")
        .Inherits<Collider>()
        .Field("size", &BoxCollider::size);
    registry.Register<SphereCollider>("SphereCollider")
        .Inherits<Collider>()
        .Field("radius", &SphereCollider::radius);
    registry.Register<CapsuleCollider>("CapsuleCollider")
        .Inherits<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    registry.Register<MeshCollider>("MeshCollider")
        .Inherits<Collider>()
        .Field("vertices", &MeshCollider::vertices)
        .Field("triangles", &MeshCollider::triangles)
        .Field("primitive", &MeshCollider::primitive)
        .Field("convex", &MeshCollider::convex);
    // No Inherits here: the wheel lists its own center and offers no isTrigger. EnsureStructure
    // likewise picks the wheel role by kind before it looks at isTrigger.
    registry.Register<WheelCollider>("WheelCollider")
        .Field("center", &WheelCollider::center)
        .Field("radius", &WheelCollider::radius)
        .Field("suspensionDistance", &WheelCollider::suspensionDistance)
        .Field("suspensionSpring", &WheelCollider::suspensionSpring)
        .Field("mass", &WheelCollider::mass)
        .Field("wheelDampingRate", &WheelCollider::wheelDampingRate)
        .Field("motorTorque", &WheelCollider::motorTorque)
        .Field("brakeTorque", &WheelCollider::brakeTorque)
        .Field("steerAngle", &WheelCollider::steerAngle)
        .Field("forwardFriction", &WheelCollider::forwardFriction)
        .Field("sidewaysFriction", &WheelCollider::sidewaysFriction);
    return true;
  }();
  (void)once;
}

// A second call on the same engine returns the world it already has. Otherwise the engine takes
// ownership of a new one, and the reference is good for as long as the engine keeps it.
PhysicsWorld& InstallPhysics(Engine& engine) {
  RegisterPhysicsTypes();
  if (PhysicsWorld* existing = PhysicsWorld::Get(engine)) return *existing;
  return *engine.AddSystem(std::make_unique<PhysicsWorld>());
}

}  // namespace rampline::engine::physics
