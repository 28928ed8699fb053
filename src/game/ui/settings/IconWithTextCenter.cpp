/*
 * Places icon and label from their measured widths, then compares the label's preferred width each
 * frame and lays the pair out again when it differs.
 */
#include "game/ui/settings/IconWithTextCenter.h"

#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace rampline::game {

void IconWithTextCenter::OnFirstFrame() {
  if (Text) TMPtext = Text->sceneObject().GetComponent<engine::ui::Text>();
  Icon = sceneObject().GetComponent<engine::ui::RectTransform>();
  if (!Text || !TMPtext || !Icon) {
    engine::EngineLog::Warning("IconWithTextCenter: '" + sceneObject().Path() +
                               "' needs its own rectangle and a label with a text");
    return;
  }
  Align();
}

void IconWithTextCenter::Align() {
  if (!Text || !TMPtext || !Icon) return;
  TextWidth = TMPtext->preferredWidth();
  const float iconWidth = Icon->width();
  // With the default padding and centre, an icon 50 wide and a text 120 wide give half = 100: icon
  // at -100, text at -20, or 100 and 20 with the icon on the right.
  const float half = (iconWidth + padding + TextWidth) / 2.f;
  if (iconOnRight) {
    Icon->anchoredPosition.x = centerPosition + half;
    Text->anchoredPosition.x = centerPosition + half - iconWidth - padding;
  } else {
    Icon->anchoredPosition.x = centerPosition - half;
    Text->anchoredPosition.x = centerPosition - half + iconWidth + padding;
  }
}

void IconWithTextCenter::OnFrame() {
  if (!Text || !TMPtext || !Icon) return;
  // Only the text's width is watched; after changing `padding`, `centerPosition` or the icon's
  // size, call Align.
  if (TMPtext->preferredWidth() != TextWidth) Align();
}

}  // namespace rampline::game
