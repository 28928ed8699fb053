/*
 * Fades a text and an image by stepping their colour alpha each frame. Show zeroes both alphas,
 * sets the flags and refills the countdown before it activates the object; OnFrame then runs the
 * fades and the countdown, and deactivates the object when the time is used up. Hide deactivates
 * it at once and leaves the remaining state for the next Show to reset.
 */
#include "game/ui/NoAdScript.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace rampline::game {
namespace {

float AlphaOf(const engine::ui::Graphic* g) { return g ? g->color.a : 0.f; }
void SetAlpha(engine::ui::Graphic* g, float a) {
  if (g) g->color.a = a;
}

}  // namespace

void NoAdScript::Show() {
  _show = true;
  _hide = false;
  SetAlpha(_text.get(), 0.f);
  SetAlpha(_image.get(), 0.f);
  _lifetime = kLifetime;
  sceneObject().SetActive(true);
}

void NoAdScript::Hide() { sceneObject().SetActive(false); }

void NoAdScript::OnFrame() {
  const float dt = engine().time().unscaledDeltaTime();
  engine::ui::Text* text = _text.get();
  engine::ui::Image* image = _image.get();
  // A missing graphic counts as already at its target.
  if (_show) {
    if (text && text->color.a < _txtTargetAlpha) {
      // The step is a share of the target, so text and image arrive together: at speed 2 and dt
      // 0.1 each gains a fifth of its target.
      text->color.a = std::min(_txtTargetAlpha, text->color.a + _txtTargetAlpha * dt * _speedScale);
    }
    if (image && image->color.a < _imageTargetAlpha) {
      image->color.a =
          std::min(_imageTargetAlpha, image->color.a + _imageTargetAlpha * dt * _speedScale);
    }
    if ((!text || text->color.a >= _txtTargetAlpha) &&
        (!image || image->color.a >= _imageTargetAlpha)) {
      _show = false;
    }
  }
  if (_hide) {
    if (AlphaOf(text) > 0.f) {
      text->color.a = std::max(0.f, text->color.a - _txtTargetAlpha * dt * _speedScale);
    }
    if (AlphaOf(image) > 0.f) {
      image->color.a = std::max(0.f, image->color.a - _imageTargetAlpha * dt * _speedScale);
    }
    if ((!text || text->color.a <= _txtTargetAlpha) &&
        (!image || image->color.a <= _imageTargetAlpha)) {
      _hide = false;
    }
  }
  // Raised again on each frame of the last second, so the fade-out keeps stepping although the
  // block above clears the flag.
  if (_lifetime <= 1.f) _hide = true;
  _lifetime -= dt;
  if (_lifetime <= 0.f) sceneObject().SetActive(false);
}

}  // namespace rampline::game
