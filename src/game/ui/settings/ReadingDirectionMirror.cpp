/*
 * Compares the active language's direction with the row's current state each frame and reflects
 * the direct children horizontally when the two differ.
 */
#include "game/ui/settings/ReadingDirectionMirror.h"

#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/localization/ILocalizationService.h"

namespace rampline::game {
namespace {

using engine::ui::TextAnchor;

TextAnchor SwapSides(TextAnchor anchor) {
  // Anchors run in rows of three: left, centre, right.
  const int value = static_cast<int>(anchor);
  const int column = value % 3;
  if (column == 1) return anchor;
  // Keeps the row and swaps columns 0 and 2: value 5 is column 2, so 5 - 2 + 0 gives 3.
  return static_cast<TextAnchor>(value - column + (2 - column));
}

}  // namespace

void ReadingDirectionMirror::OnFrame() {
  auto service = Talvane::Localization::CurrentLocalizationService();
  // With no service or no active language the row counts as left-to-right, so a mirrored row turns
  // back.
  const auto* language = service ? service->ActiveLanguage() : nullptr;
  const bool rightToLeft = language && language->RightToLeft();
  if (rightToLeft != mirrored_) Mirror();
}

void ReadingDirectionMirror::Mirror() {
  mirrored_ = !mirrored_;
  // Reflecting about the row's centre twice gives the authored layout back.
  for (const auto& child : sceneObject().children()) {
    if (auto* rect = child->GetComponent<engine::ui::RectTransform>()) {
      // Saved because the next line overwrites it. Each new edge comes from the opposite old one,
      // which keeps min below max: 0 to 0.25 becomes 0.75 to 1.
      const float minX = rect->anchorMin.x;
      rect->anchorMin.x = 1.f - rect->anchorMax.x;
      rect->anchorMax.x = 1.f - minX;
      rect->pivot.x = 1.f - rect->pivot.x;
      rect->anchoredPosition.x = -rect->anchoredPosition.x;
    }
    if (auto* text = child->GetComponent<engine::ui::Text>()) {
      text->alignment = SwapSides(text->alignment);
    }
  }
}

}  // namespace rampline::game
