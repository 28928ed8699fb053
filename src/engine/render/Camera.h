#pragma once
// A perspective camera: looks along its object's +Z axis and draws every mesh,
// particle system and the sky into the screen or into its target texture.
// Cameras draw in order of `depth` (lower first); cameras with a target texture
// draw before the screen cameras.
#include <memory>

#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Math.h"
#include "engine/Texture.h"

namespace rampline::engine::render {

enum class CameraClearFlags {
  Skybox,      // the sky of the render settings
  SolidColor,  // backgroundColor
  Depth,       // keep colour, clear depth (overlay cameras)
  Nothing,
};

struct Ray {
  Vec3 origin{0.f};
  Vec3 direction{0.f, 0.f, 1.f};
};

class Camera : public Component {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
  float depth = 0.f;
  std::shared_ptr<Texture> targetTexture;  // a render target, or null for the screen

  // World to camera, as GL wants it (the camera looks down -Z after this).
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;
  // Pixel size of what this camera draws into (the screen or its target).
  Vec2 PixelSize() const;
  // World point to pixels (origin bottom-left) and distance along the view axis in z.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // The ray from the camera through a pixel (origin bottom-left).
  Ray ScreenPointToRay(const Vec2& pixel) const;
};

// The same math on plain values, for code without a Camera component.
Mat4 ViewMatrixFor(const Vec3& position, const Quat& rotation);
Mat4 PerspectiveFor(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane);

}  // namespace rampline::engine::render

namespace rampline::engine {
template <>
struct EnumNames<render::CameraClearFlags> {
  static constexpr std::array<std::pair<const char*, render::CameraClearFlags>, 4> kNames{{
      {"Skybox", render::CameraClearFlags::Skybox},
      {"SolidColor", render::CameraClearFlags::SolidColor},
      {"Depth", render::CameraClearFlags::Depth},
      {"Nothing", render::CameraClearFlags::Nothing},
  }};
};
}  // namespace rampline::engine
