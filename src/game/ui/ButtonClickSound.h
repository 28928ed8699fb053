#pragma once
// The click of a button: every press of the button on the same object plays the
// settings' button clip, after the press's own calls have run (so the sound
// switch's press is heard when it turns sound on, not when it turns it off).
// Upgrade buttons have their own sound and carry UpgradeButtonSound instead.
#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::engine::ui {
class Button;
}

namespace rampline::game {

class ButtonClickSound : public engine::Component {
 public:
  engine::Handle<engine::ui::Button> button;  // found on the same object at creation

  void OnCreate() override;
  void OnDestroy() override;

 private:
  int token_ = 0;
};

}  // namespace rampline::game
