#pragma once
// The steering hint of the in-level display: a hand with a wheel that swings left
// and right (unscaled time, so it moves while the game is frozen), the wheel turning
// with it.
#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::engine::ui {
class RectTransform;
}

namespace rampline::game {

class TutorialBarScript : public engine::Component {
 public:
  engine::Handle<engine::ui::RectTransform> wheelImage;
  engine::Handle<engine::ui::RectTransform> handAndWheel;
  int _dir = 1;
  float _speed = 350.f;       // units per second
  float _amplitude = 385.f;   // swing to either side
  float _maxRotation = 75.f;  // wheel degrees at the amplitude

  void OnFrame() override;
};

}  // namespace rampline::game
