/*
 * Turns a camera's placement and lens fields into GL matrices, and uses them to map between world
 * points and pixels. ViewMatrixFor and PerspectiveFor do the maths on plain values; the Camera
 * methods feed them the transform and fields. Both pixel conversions take their aspect from
 * PixelSize, so they agree with each other for the same target.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/Transform.h"

namespace rampline::engine::render {

Mat4 ViewMatrixFor(const Vec3& position, const Quat& rotation) {
  // Inverse of the camera's placement, then mirror Z: our cameras look along +Z
  // in a left-handed world, GL's along -Z in a right-handed one.
  const Mat4 world = glm::translate(Mat4(1.f), position) * glm::mat4_cast(rotation);
  return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(world);
}

// Unusable input is bent into range rather than rejected: near 0 and far 0 become 0.0001 and
// 0.0001001, so the depth range never collapses to nothing.
Mat4 PerspectiveFor(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane) {
  const float fov = glm::clamp(fieldOfViewDegrees, 1.f, 179.f);
  const float n = std::max(nearPlane, 1e-4f);
  const float f = std::max(farPlane, n * 1.001f);
  return glm::perspective(glm::radians(fov), aspect > 0.f ? aspect : 1.f, n, f);
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  return ViewMatrixFor(t.position(), t.rotation());
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  return PerspectiveFor(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

Vec2 Camera::PixelSize() const {
  if (targetTexture) {
    return Vec2(static_cast<float>(targetTexture->width),
                static_cast<float>(targetTexture->height));
  }
  const Screen& s = engine().screen();
  return Vec2(static_cast<float>(s.width), static_cast<float>(s.height));
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec2 size = PixelSize();
  const Mat4 view = ViewMatrix();
  const Vec4 eye = view * Vec4(world, 1.f);
  const Vec4 clip = ProjectionMatrix(size.x / std::max(size.y, 1.f)) * eye;
  // clip.w is the distance along the view axis, so zero means the point lies in the camera's own
  // plane and has no projection.
  if (clip.w == 0.f) return Vec3(0.f, 0.f, -eye.z);
  const Vec2 ndc = Vec2(clip) / clip.w;
  return Vec3((ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, -eye.z);
}

Ray Camera::ScreenPointToRay(const Vec2& pixel) const {
  const Vec2 size = PixelSize();
  const Mat4 inv = glm::inverse(ProjectionMatrix(size.x / std::max(size.y, 1.f)) * ViewMatrix());
  const Vec2 ndc = pixel / glm::max(size, Vec2(1.f)) * 2.f - 1.f;
  // Depths -1 and 1 are the near and far planes, so the ray starts on the near plane, not at the
  // camera.
  Vec4 nearPoint = inv * Vec4(ndc, -1.f, 1.f);
  Vec4 farPoint = inv * Vec4(ndc, 1.f, 1.f);
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  Ray ray;
  ray.origin = Vec3(nearPoint);
  ray.direction = glm::normalize(Vec3(farPoint) - Vec3(nearPoint));
  return ray;
}

}  // namespace rampline::engine::render
