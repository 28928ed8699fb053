/*
 * Turns a weather preset into a light colour, shadow strength and, for sunset, an angle, keeping
 * the values even when the object has no light.
 */
#include "game/course/LightPresetSwapper.h"

#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/render/Light.h"

namespace rampline::game {

void LightPresetSwapper::SwapLightPreset(int preset) {
  if (preset < 1 || preset > static_cast<int>(presetColor.size())) return;
  _appliedPreset = preset;
  auto* light = sceneObject().GetComponent<engine::render::Light>();
  // Read before the switch so that Sunset, which sets no strength, writes back the light's own.
  if (light) shadowStrength = light->shadowStrength;
  // Presets count from 1 and the array from 0, so Night, preset 2, takes entry 1.
  lightColor = presetColor[static_cast<size_t>(preset - 1)];
  switch (static_cast<LightPreset>(preset)) {
    case LightPreset::Sunset:
      transform().SetEulerAngles(engine::Vec3(19.f, -32.f, 5.f));
      break;
    case LightPreset::Night:
      shadowStrength = 0.1f;
      break;
    case LightPreset::Rain:
    case LightPreset::Fog:
      shadowStrength = 0.3f;
      break;
    case LightPreset::Basic:
      break;
  }
  if (light) {
    light->SetColor(lightColor);
    light->shadowStrength = shadowStrength;
  }
}

}  // namespace rampline::game
