#include "engine/physics/WheelCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/SceneObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace rampline::engine::physics {
namespace {

// Below this ground speed, slip is measured against it instead: a car at rest
// still grips, and the equalising clamp below keeps it from jittering.
constexpr float kSlipSpeedFloor = 0.1f;

int gConfigureCounter = 0;

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.f; }

// Inverse mass of the body felt at `rel` (from the centre of mass) along `dir`.
float InverseMassAlong(const btRigidBody& rb, const btVector3& rel, const btVector3& dir) {
  const btVector3 c = rel.cross(dir);
  return rb.getInvMass() + c.dot(rb.getInvInertiaTensorWorld() * c);
}

}  // namespace

float WheelFrictionCurve::Evaluate(float slip) const {
  const float s = std::fabs(slip);
  if (s <= extremumSlip)
    return extremumSlip > 0.f ? s / extremumSlip * extremumValue : extremumValue;
  if (s < asymptoteSlip) {
    const float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    return extremumValue + (asymptoteValue - extremumValue) * t;
  }
  return asymptoteValue;
}

std::unique_ptr<btCollisionShape> WheelCollider::BuildShape(const Vec3&) { return nullptr; }

float WheelCollider::SpinInertia() const { return std::max(0.5f * mass * radius * radius, 1e-3f); }

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
  substepThreshold_ = speedThreshold;
  stepsBelow_ = std::clamp(stepsBelow, 1, 64);
  stepsAbove_ = std::clamp(stepsAbove, 1, 64);
  substepsOrder_ = ++gConfigureCounter;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  const Transform& t = transform();
  const Quat rot = t.rotation();
  const Vec3 up = rot * kVec3Up;
  const float drop =
      grounded_ ? std::clamp(hitDistance_ - radius, 0.f, suspensionDistance) : suspensionDistance;
  position = t.TransformPoint(center) - up * drop;
  rotation = rot * glm::angleAxis(Radians(steerAngle), kVec3Up) *
             glm::angleAxis(Radians(spinAngle_), kVec3Right);
}

void WheelCollider::StepVehicle(PhysicsWorld& world, Rigidbody& body, float dt) {
  btRigidBody& rb = *body.body_;
  const auto& wheels = body.wheels_;
  if (body.Dynamic()) {
    for (const WheelCollider* w : wheels) {
      if (w->IsActiveAndEnabled() && w->motorTorque != 0.f) rb.activate(true);
    }
  }
  const bool simulate = body.Dynamic() && rb.isActive();

  struct Ground {
    Vec3 point, up, forward, side;
    float load = 0.f;
    float compressionSpeed = 0.f;
    bool bottomed = false;
    Rigidbody* groundBody = nullptr;
  };
  std::vector<Ground> ground(wheels.size());
  std::vector<RaycastHit>& hits = world.scratchHits_;
  const WheelCollider* config = nullptr;
  int bottomed = 0;
  for (size_t i = 0; i < wheels.size(); ++i) {
    WheelCollider& w = *wheels[i];
    if (!config || w.substepsOrder_ > config->substepsOrder_) config = &w;
    w.grounded_ = false;
    if (!w.IsActiveAndEnabled()) continue;
    const Transform& t = w.transform();
    const Quat rot = t.rotation();
    const Vec3 up = rot * kVec3Up;
    const Vec3 top = t.TransformPoint(w.center);
    const float reach = std::max(0.f, w.suspensionDistance) + std::max(0.f, w.radius);
    // The ray starts one radius above the mount: on a concave curve or in a dip the
    // mount may pass under the surface within a step, and a ray from the mount
    // would then miss the ground it is pressed into. Distances stay from the mount.
    const float lift = std::max(0.f, w.radius);
    hits.clear();
    PhysicsWorld::QueryFilter filter;
    filter.hitTriggers = false;
    filter.exclude = &body;
    filter.collidesWithLayer = w.sceneObject().layer();
    if (reach <= 0.f ||
        !world.RaycastFiltered(top + up * lift, top - up * reach, filter, hits, true)) {
      continue;
    }
    const RaycastHit& hit = hits.front();
    Ground& g = ground[i];
    w.grounded_ = true;
    w.hitDistance_ = hit.distance - lift;
    g.point = hit.point;
    g.up = up;
    g.groundBody = hit.rigidbody.get();
    const Vec3 n = hit.normal;
    const Vec3 heading = glm::angleAxis(Radians(w.steerAngle), up) * (rot * kVec3Forward);
    Vec3 forward = heading - n * glm::dot(heading, n);
    forward = glm::length(forward) > 1e-6f ? glm::normalize(forward) : heading;
    g.forward = forward;
    g.side = glm::normalize(glm::cross(n, forward));

    // Suspension: spring about the rest point, damper on the compression speed.
    const float travel = std::max(0.f, w.suspensionDistance);
    const float compression = travel - (w.hitDistance_ - w.radius);
    Vec3 pointVelocity = body.GetPointVelocity(hit.point);
    if (g.groundBody) pointVelocity -= g.groundBody->GetPointVelocity(hit.point);
    // The suspension shortens at the speed the contact approaches the ground along
    // its normal, carried onto the suspension axis. On a curve the surface rises
    // under a car that keeps its attitude: the car's own velocity along its up axis
    // would miss that approach, and the damper would then pull the wheel into it.
    const float alongAxis = std::max(glm::dot(up, n), 0.2f);
    g.compressionSpeed = -glm::dot(pointVelocity, n) / alongAxis;
    const JointSpring& s = w.suspensionSpring;
    g.load = std::max(0.f, s.spring * (std::min(compression, travel) - s.targetPosition * travel) +
                               s.damper * g.compressionSpeed);
    g.bottomed = compression >= travel && g.compressionSpeed > 0.f;
    bottomed += g.bottomed ? 1 : 0;
    w.hit_ = WheelHit{hit.collider, hit.point, n, g.forward, g.side, 0.f, 0.f, 0.f};
  }
  hits.clear();
  for (size_t i = 0; i < wheels.size(); ++i) {
    WheelCollider& w = *wheels[i];
    if (!w.grounded_) continue;
    Ground& g = ground[i];
    const btVector3 rel = ToBt(g.point) - rb.getCenterOfMassPosition();
    float impulse = g.load * dt;
    if (g.bottomed) {
      // Bottomed out: the bump stops take up what is left of the approach, without
      // bounce, shared between the wheels that hit them.
      impulse = std::max(impulse, g.compressionSpeed / InverseMassAlong(rb, rel, ToBt(g.up)) /
                                      static_cast<float>(bottomed));
    }
    g.load = impulse / dt;
    w.hit_.force = g.load;
    if (simulate) rb.applyImpulse(ToBt(g.up * impulse), rel);
  }

  // Tyres, in sub-steps: spin and grip are stiff, the body's velocity changes
  // between sub-steps as the impulses land on it.
  const float speed = glm::length(ToVec(rb.getLinearVelocity()));
  int steps = 1;
  if (config) steps = speed < config->substepThreshold_ ? config->stepsBelow_ : config->stepsAbove_;
  const float h = dt / static_cast<float>(steps);
  int groundedCount = 0;
  for (const WheelCollider* w : wheels) groundedCount += w->grounded_ ? 1 : 0;
  // All wheels of a sub-step see the same body velocity and land together, so
  // the order of the wheels cannot steer the car; each takes its share of the
  // impulse that would equalise its own contact.
  const float share = groundedCount > 0 ? 1.f / static_cast<float>(groundedCount) : 1.f;
  struct Push {
    btVector3 impulse, rel;
  };
  std::vector<Push> pushes;
  pushes.reserve(wheels.size());
  for (int step = 0; step < steps; ++step) {
    pushes.clear();
    for (size_t i = 0; i < wheels.size(); ++i) {
      WheelCollider& w = *wheels[i];
      if (!w.IsActiveAndEnabled()) continue;
      const float inertia = w.SpinInertia();
      float& omega = w.angularVelocity_;
      omega += w.motorTorque * h / inertia;
      const float stop =
          (std::max(0.f, w.brakeTorque) + w.wheelDampingRate * std::fabs(omega)) * h / inertia;
      omega = omega > 0.f ? std::max(0.f, omega - stop) : std::min(0.f, omega + stop);
      if (!w.grounded_ || !simulate) continue;
      const Ground& g = ground[i];
      const btVector3 rel = ToBt(g.point) - rb.getCenterOfMassPosition();
      Vec3 v = ToVec(rb.getVelocityInLocalPoint(rel));
      if (g.groundBody) v -= g.groundBody->GetPointVelocity(g.point);
      const float vLong = glm::dot(v, g.forward);
      const float vLat = glm::dot(v, g.side);
      const float floor = std::max(std::fabs(vLong), kSlipSpeedFloor);

      // Forward: the tyre's grip pulls wheel surface and ground toward the same speed,
      // never past it.
      const float surface = omega * w.radius;
      const float slipLong = (surface - vLong) / floor;
      const btVector3 fwd = ToBt(g.forward);
      const float spinTerm = w.radius * w.radius / inertia;
      const float equalise =
          (surface - vLong) / (InverseMassAlong(rb, rel, fwd) / share + spinTerm);
      const float maxLong =
          w.forwardFriction.Evaluate(slipLong) * w.forwardFriction.stiffness * g.load * h;
      const float jLong = std::clamp(equalise, -maxLong, maxLong);
      omega -= jLong * w.radius / inertia;

      // Sideways: grip against the sliding speed, never reversing it.
      const float slipLat = vLat / floor;
      const btVector3 side = ToBt(g.side);
      const float stopLat = -vLat * share / InverseMassAlong(rb, rel, side);
      const float maxLat =
          w.sidewaysFriction.Evaluate(slipLat) * w.sidewaysFriction.stiffness * g.load * h;
      const float jLat = std::clamp(stopLat, -maxLat, maxLat);
      pushes.push_back({fwd * jLong + side * jLat, rel});

      w.hit_.forwardSlip = slipLong;
      w.hit_.sidewaysSlip = slipLat;
    }
    for (const Push& p : pushes) rb.applyImpulse(p.impulse, p.rel);
  }
  for (WheelCollider* w : wheels) {
    w->rpm_ = w->angularVelocity_ * 60.f / (2.f * std::numbers::pi_v<float>);
    w->spinAngle_ = std::fmod(
        w->spinAngle_ + w->angularVelocity_ * dt * 180.f / std::numbers::pi_v<float>, 360.f);
  }
}

}  // namespace rampline::engine::physics
