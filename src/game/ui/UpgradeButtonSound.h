#pragma once
// The click sound of an upgrade button: plays on touch-down while the button on
// the same object is interactable and sound is switched on.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/PointerHandler.h"

namespace rampline::engine::ui {
class Button;
}

namespace rampline::game {

class UpgradeButtonSound : public engine::Component, public engine::ui::PointerHandler {
 public:
  engine::Handle<engine::ui::Button> button;  // cached at creation

  void OnCreate() override;
  void OnPointerDown(const engine::ui::PointerEvent& event) override;
};

}  // namespace rampline::game
