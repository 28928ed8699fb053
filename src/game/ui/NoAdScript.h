#pragma once
// The short notice shown when a requested video is not available: it fades in for
// half a second, stays, fades out during its last second and is gone five seconds
// after Show (unscaled time). Its text is authored; code never changes it.
#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::engine::ui {
class Text;
class Image;
}  // namespace rampline::engine::ui

namespace rampline::game {

class NoAdScript : public engine::Component {
 public:
  static constexpr float kLifetime = 5.f;

  engine::Handle<engine::ui::Text> _text;
  float _txtTargetAlpha = 1.f;
  engine::Handle<engine::ui::Image> _image;
  float _imageTargetAlpha = 200.f / 255.f;
  float _lifetime = 0.f;  // seconds left
  bool _show = false;
  bool _hide = false;
  float _speedScale = 2.f;

  void Show();
  void Hide();
  void OnFrame() override;
};

}  // namespace rampline::game
