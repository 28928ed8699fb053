#pragma once
// Keeps a top bar (anchored to the top of the screen) below the display's cutout
// band, also when the band changes while running (rotation, a window setting).
#include "engine/Component.h"
#include "engine/ui/UiRect.h"

namespace rampline::game {

class TopUINotchScript : public engine::Component {
 public:
  float diff = 0.f;            // height of the cutout band, screen pixels
  engine::ui::Rect safeSpace;  // the safe area last seen, screen pixels

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  // The safe area in pixels, y up from the bottom edge as the screen reports it.
  engine::ui::Rect CurrentSafeArea() const;
  // Moves the bar so that it sits `diff` screen pixels lower than authored.
  void ApplyOffset();

  // How far the bar is moved down now, in canvas units: the bar's position is in
  // canvas units, so the band in pixels is divided by the canvas's scale.
  float appliedOffset_ = 0.f;
};

}  // namespace rampline::game
