#pragma once
// Fits its object's rectangle to the screen's safe area (inside notches and
// rounded corners); place it on a full-screen child of a canvas.
#include "engine/Component.h"

namespace rampline::engine::ui {

class SafeArea : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace rampline::engine::ui
