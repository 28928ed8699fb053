#include "engine/ui/BackKey.h"

#include "engine/Engine.h"
#include "engine/ui/UiWalk.h"

namespace rampline::engine::ui {

bool DispatchBackKey(Engine& engine) {
  BackKey* top = nullptr;
  WalkUi(engine, [&](const UiVisit& v) {
    for (BackKey* key : v.object.GetComponents<BackKey>()) {
      if (key->IsActiveAndEnabled()) top = key;  // later in drawing order lies in front
    }
  });
  if (!top) return false;
  if (top->action) {
    top->action();
  } else if (Button* button = top->button.get();
             button && button->sceneObject().activeInHierarchy()) {
    button->Press();  // does nothing while the button is not interactable
  }
  return true;
}

}  // namespace rampline::engine::ui
