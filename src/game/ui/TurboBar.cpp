/*
 * Turns a boost fraction into a mask width and back, both measured against the width cached on the
 * first SetBarPercent call, so the mask must still be at full width then.
 */
#include "game/ui/TurboBar.h"

#include "engine/ui/RectTransform.h"

namespace rampline::game {

using engine::ui::RectTransform;

void TurboBar::SetBarPercent(float percent) {
  if (!_initialized) {
    _initialized = true;
    _maxLength = mask ? mask->width() : 0.f;
  }
  if (percent <= 0.f) {
    Hide();
    return;
  }
  // With a full width of 400, 0.25 gives 100; values above 1 are not clamped.
  if (mask) mask->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, _maxLength * percent);
}

float TurboBar::barPercent() const {
  if (!_initialized || !mask || _maxLength <= 0.f) return 1.f;
  return mask->width() / _maxLength;
}

}  // namespace rampline::game
