#pragma once
// A marker effect that follows the car: invisible until StartBlink, then it grows
// to maxSize and shrinks back to nothing while spinning (scaled time).
#include "engine/Component.h"

namespace rampline::game {

class BlinkScript : public engine::Component {
 public:
  float maxSize = 1.f;
  float speed = 1.f;
  float dir = 1.f;
  bool blink = false;

  void OnCreate() override;
  void OnFrame() override;
  void StartBlink() {
    dir = 1.f;
    blink = true;
  }
};

}  // namespace rampline::game
