#include "engine/render/Frustum.h"

#include <cmath>

namespace rampline::engine::render {

Frustum::Frustum(const Mat4& m) {
  // Rows of the matrix (glm stores columns): a point is inside a plane when
  // row3 ± rowK, dotted with it, is not negative.
  const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const Vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  planes_ = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
}

bool Frustum::MayContain(const LocalBounds& bounds, const Mat4& model) const {
  // The box's centre and half size in world space (the half size of the box
  // that holds the turned box, so the test stays conservative).
  const Vec3 localCentre = (bounds.min + bounds.max) * 0.5f;
  const Vec3 localHalf = (bounds.max - bounds.min) * 0.5f;
  const Vec3 centre = Vec3(model * Vec4(localCentre, 1.f));
  Vec3 half{0.f};
  for (int axis = 0; axis < 3; ++axis) {
    const Vec3 column(model[axis]);
    half += glm::abs(column) * localHalf[axis];
  }
  for (const Vec4& p : planes_) {
    const Vec3 n(p);
    const float distance = glm::dot(n, centre) + p.w;
    const float reach = glm::dot(glm::abs(n), half);
    if (distance + reach < 0.f) return false;
  }
  return true;
}

}  // namespace rampline::engine::render
