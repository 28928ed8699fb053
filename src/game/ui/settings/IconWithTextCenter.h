#pragma once
// Centres an icon and its text label as one group on `centerPosition` (x, in the
// parent's units), icon left or right of the label, `padding` between them. The
// component sits on the icon; a changed or re-localized text re-centres itself.
#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::engine::ui {
class RectTransform;
class Text;
}  // namespace rampline::engine::ui

namespace rampline::game {

class IconWithTextCenter : public engine::Component {
 public:
  float centerPosition = 0.f;
  float padding = 30.f;
  bool iconOnRight = false;
  engine::Handle<engine::ui::RectTransform> Text;  // rectangle of the label
  float TextWidth = 0.f;                           // label width at the last Align
  engine::Handle<engine::ui::Text> TMPtext;        // the label's text
  engine::Handle<engine::ui::RectTransform> Icon;  // this component's own rectangle

  void OnFirstFrame() override;
  void OnFrame() override;
  void Align();
};

}  // namespace rampline::game
