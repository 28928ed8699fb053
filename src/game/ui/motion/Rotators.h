#pragma once
// Components that only turn their objects, each at a fixed rate in degrees per
// second: UI elements in real time (RotateUIElement) or game time (UIRotateObject),
// and lists of world objects about chosen local axes (TovikRotater).
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::game {

// Turns its rectangle about z in real time, so it keeps turning behind a paused game.
class RotateUIElement : public engine::Component {
 public:
  float rotationSpeed = 30.f;
  float rotationDirection = 1.f;
  void OnFrame() override;
};

// Turns its object about z in game time.
class UIRotateObject : public engine::Component {
 public:
  float rotationSpeed = -30.f;
  float RotationSpeed() const { return rotationSpeed; }
  void SetRotationSpeed(float value) { rotationSpeed = value; }
  void OnFrame() override;
};

// Turns every object of `Rotate` about its own x, then y, then z axis, as enabled.
class TovikRotater : public engine::Component {
 public:
  bool x = false, y = false, z = false;
  float Speed = 0.f;
  std::vector<engine::Handle<engine::SceneObject>> Rotate;
  void OnFrame() override;
};

}  // namespace rampline::game
