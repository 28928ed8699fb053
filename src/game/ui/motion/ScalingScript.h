#pragma once
// Chooses what its canvas scales with: the screen's width on screens narrower than
// 40:71 (so nothing is cut at the sides), else its height. Chosen at start, and again
// whenever the screen changes shape (a resized or fullscreen window).
#include "engine/Component.h"

namespace rampline::game {

class ScalingScript : public engine::Component {
 public:
  static constexpr float kNarrowAspect = 0.5633803f;  // 40 / 71
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void Match();
  int matchedWidth_ = -1, matchedHeight_ = -1;
};

}  // namespace rampline::game
