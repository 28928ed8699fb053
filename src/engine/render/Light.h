#pragma once
// A directional light: shines along its object's forward (+Z) axis. The first
// active light in the scene lights every lit material and casts the shadows.
#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Math.h"

namespace rampline::engine::render {

enum class LightType { Directional };

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color{1.f, 0.96f, 0.9f, 1.f};
  float intensity = 1.f;
  // 0: no shadows; 1: shadowed surfaces get ambient light only.
  float shadowStrength = 0.6f;

  void SetColor(const Color& c) { color = c; }
  void SetIntensity(float v) { intensity = v; }
  // Direction the light travels, in world space.
  Vec3 direction() const;
};

}  // namespace rampline::engine::render

namespace rampline::engine {
template <>
struct EnumNames<render::LightType> {
  static constexpr std::array<std::pair<const char*, render::LightType>, 1> kNames{{
      {"Directional", render::LightType::Directional},
  }};
};
}  // namespace rampline::engine
