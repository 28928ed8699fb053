#pragma once
// Circles its object around a pivot about the world up axis and, optionally, bobs
// it up and down (game time).
#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::game {

class MovingInCircles : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> pivot;  // optional
  float speed = 40.f;                         // degrees per second
  bool clockwise = false;
  bool oscillate = false;
  float t = 0.f;

  // The bob adds 0.015 × sin(t) every frame, so its height follows the frame rate:
  // the effect was tuned that way and is kept.
  void OnFrame() override;
};

}  // namespace rampline::game
