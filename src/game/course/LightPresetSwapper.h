#pragma once
// The sun of a course: its colour, shadow strength and angle follow the weather
// preset. It changes the directional light on its own object (when there is one)
// and keeps the values it chose.
#include <array>

#include "engine/Component.h"
#include "engine/Math.h"

namespace rampline::game {

class LightPresetSwapper : public engine::Component {
 public:
  enum class LightPreset { Basic = 0, Sunset = 1, Night = 2, Rain = 3, Fog = 4 };

  // Light colour of presets 1 to 4 (fixed).
  std::array<engine::Color, 4> presetColor = {{
      {0.98039216f, 0.59607846f, 0.31764707f, 1.f},
      {0.05490196f, 0.03529412f, 0.16470589f, 1.f},
      {0.41960785f, 0.4392157f, 0.5647059f, 1.f},
      {0.41960785f, 0.4392157f, 0.5647059f, 1.f},
  }};
  engine::Color lightColor{1.f, 1.f, 1.f, 1.f};
  float shadowStrength = 1.f;

  // Called by the level at its creation. Preset 0 (and any unknown one) leaves the
  // scene's own light untouched.
  void SwapLightPreset(int preset);
  int appliedPreset() const { return _appliedPreset; }

 private:
  int _appliedPreset = 0;
};

}  // namespace rampline::game
