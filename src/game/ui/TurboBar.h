#pragma once
// The boost bar of the in-level display: shown at the start of a run, its mask's
// width follows the boost level, hidden when the end screen opens.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

namespace rampline::engine::ui {
class RectTransform;
}

namespace rampline::game {

class TurboBar : public engine::Component {
 public:
  engine::Handle<engine::ui::RectTransform> mask;  // its width shows the bar
  float _maxLength = 0.f;  // the mask's full width, taken at the first SetBarPercent
  bool _initialized = false;

  void Show() { sceneObject().SetActive(true); }
  void Hide() { sceneObject().SetActive(false); }
  // A fraction of the full width; 0 or below hides the bar, a positive value
  // resizes it without showing a hidden bar.
  void SetBarPercent(float percent);
  // The mask's width as a fraction of the full width (1 before the first call).
  float barPercent() const;
};

}  // namespace rampline::game
