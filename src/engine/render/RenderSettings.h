#pragma once
// Per-engine look of the world: the sky material, fog and ambient light. Each
// scene file's "settings" sets them when the scene loads; game code may change
// them at any time (they apply from the next frame drawn).
//
//   "settings": {"skybox": "materials/Sky" or {inline material}, "ambientLight": [r,g,b],
//                "fog": true, "fogColor": "#AABBCC", "fogMode": "Linear",
//                "fogDensity": 0.01, "fogStartDistance": 20, "fogEndDistance": 200}
#include "engine/FieldCodec.h"
#include "engine/Math.h"
#include "engine/render/Material.h"

namespace rampline::engine::render {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  MaterialPtr skybox;  // null: a default gradient
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.01f;
  float fogStartDistance = 0.f;
  float fogEndDistance = 300.f;
  Color ambientLight{0.21f, 0.23f, 0.26f, 1.f};

  // Swaps the sky (the next frame drawn shows it).
  void SetSkybox(MaterialPtr sky) { skybox = std::move(sky); }
  // Share of the fog colour at a distance from the camera, 0..1.
  float FogFactor(float distance) const;
  // Applies a scene's "settings" over the defaults; throws ContentError on a bad value.
  void ReadSceneSettings(const Json& settings, LoadContext& ctx);
};

}  // namespace rampline::engine::render

namespace rampline::engine {
template <>
struct EnumNames<render::FogMode> {
  static constexpr std::array<std::pair<const char*, render::FogMode>, 3> kNames{{
      {"Linear", render::FogMode::Linear},
      {"Exponential", render::FogMode::Exponential},
      {"ExponentialSquared", render::FogMode::ExponentialSquared},
  }};
};
}  // namespace rampline::engine
