#pragma once
// The volume a view-projection matrix sees (a camera's, or the light's for its
// shadow map), as six planes, and the test that tells which boxes lie wholly
// outside it. Drawing only what may be seen changes no pixel: what is culled
// would have been clipped away anyway.
#include <array>

#include "engine/Math.h"

namespace rampline::engine::render {

// An axis-aligned box in an object's own space.
struct LocalBounds {
  Vec3 min{0.f};
  Vec3 max{0.f};
};

class Frustum {
 public:
  // Clip space as GL has it: -w <= x, y, z <= w.
  explicit Frustum(const Mat4& viewProj);

  // False only when the box, placed by `model`, lies wholly outside one plane;
  // a box that touches or straddles the boundary counts as visible.
  bool MayContain(const LocalBounds& bounds, const Mat4& model) const;

 private:
  std::array<Vec4, 6> planes_;  // xyz normal pointing inside, w offset
};

}  // namespace rampline::engine::render
