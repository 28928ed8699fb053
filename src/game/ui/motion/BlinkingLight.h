#pragma once
// Swaps the light on its object between two colours every `delay` seconds (scaled time).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace rampline::engine::render {
class Light;
}

namespace rampline::game {

class BlinkingLight : public engine::Component {
 public:
  engine::Handle<engine::render::Light> light;  // the light on this object when empty
  engine::Color color1{1.f, 1.f, 1.f, 1.f};
  engine::Color color2{0.f, 0.f, 0.f, 1.f};
  float delay = 0.5f;  // seconds
  float timer = 0.f;

  void OnFirstFrame() override;
  void OnFrame() override;
};

}  // namespace rampline::game
