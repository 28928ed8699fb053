/*
 * Marks the RectTransform on the same object as driven while this component is enabled; an object
 * without one is skipped.
 */
#include "engine/ui/SafeArea.h"

#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace rampline::engine::ui {

void SafeArea::OnEnable() {
  if (auto* rt = sceneObject().GetComponent<RectTransform>()) rt->drivenBySafeArea = true;
}

void SafeArea::OnDisable() {
  if (auto* rt = sceneObject().GetComponent<RectTransform>()) rt->drivenBySafeArea = false;
}

}  // namespace rampline::engine::ui
