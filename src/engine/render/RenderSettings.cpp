/*
 * Works out the fog share for a distance and loads a scene's look from its JSON settings.
 * ReadSceneSettings() resets everything first and then overwrites only the fields whose keys are
 * present. FogFactor() reads the resulting values at each call, so changes made by game code count
 * at once.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

namespace rampline::engine::render {

float RenderSettings::FogFactor(float distance) const {
  if (!fog) return 0.f;
  const float d = std::max(distance, 0.f);
  switch (fogMode) {
    case FogMode::Linear:
      // An empty or reversed range would divide by zero or a negative number, so the fog becomes a
      // hard step at the end distance.
      if (fogEndDistance <= fogStartDistance) return d >= fogEndDistance ? 1.f : 0.f;
      return std::clamp((d - fogStartDistance) / (fogEndDistance - fogStartDistance), 0.f, 1.f);
    case FogMode::Exponential:
      return 1.f - std::exp(-std::max(fogDensity, 0.f) * d);
    case FogMode::ExponentialSquared: {
      const float x = std::max(fogDensity, 0.f) * d;
      return 1.f - std::exp(-x * x);
    }
  }
  return 0.f;
}

void RenderSettings::ReadSceneSettings(const Json& settings, LoadContext& ctx) {
  // A fresh scene starts from the defaults, so one scene's fog does not leak into the next.
  *this = RenderSettings{};
  if (!settings.is_object()) return;
  LoadContext::PathScope at(ctx, "settings");
  // An absent key leaves the default; the path scope adds the key to the place an error reports.
  auto read = [&](const char* key, auto& field) {
    if (auto it = settings.find(key); it != settings.end()) {
      LoadContext::PathScope inner(ctx, key);
      FieldCodec<std::remove_reference_t<decltype(field)>>::Read(*it, field, ctx);
    }
  };
  if (auto it = settings.find("skybox"); it != settings.end()) {
    LoadContext::PathScope inner(ctx, "skybox");
    ReadMaterialRef(*it, skybox, ctx);
  }
  read("fog", fog);
  read("fogColor", fogColor);
  read("fogMode", fogMode);
  read("fogDensity", fogDensity);
  read("fogStartDistance", fogStartDistance);
  read("fogEndDistance", fogEndDistance);
  read("ambientLight", ambientLight);
}

}  // namespace rampline::engine::render
