#pragma once
// Chooses, once at start, what its canvas scales with: the screen's width on
// screens narrower than 40:71 (so nothing is cut at the sides), else its height.
#include "engine/Component.h"

namespace rampline::game {

class ScalingScript : public engine::Component {
 public:
  static constexpr float kNarrowAspect = 0.5633803f;  // 40 / 71
  void OnFirstFrame() override;
};

}  // namespace rampline::game
