/*
 * Rebuilds the row of car buttons under this object and clears their chosen marks. PopulateGrid
 * retires the old children before it adds new ones, and each new button works out its own state in
 * Init.
 */
#include "game/ui/ButtonGridScript.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "game/constants/Constants.h"
#include "game/ui/ChangeCarButton.h"

namespace rampline::game {

void ButtonGridScript::PopulateGrid(int level, int variant, UIController* uIController) {
  // Collected first, so that the child list is not being walked while children are destroyed.
  std::vector<engine::SceneObject*> old;
  for (const auto& child : sceneObject().children()) {
    if (!child->IsDestroyRequested()) old.push_back(child.get());
  }
  for (engine::SceneObject* child : old) {
    // Out of the grid at once (its layout and UnmarkButtons see only the new ones).
    child->SetActive(false);
    engine().Destroy(child);
  }
  // The old buttons are already retired here, so without a template the grid ends up empty.
  if (!buttonPrefab) {
    engine::EngineLog::Error("ButtonGridScript: no button template");
    return;
  }
  const int n = Constants::GameValues::CarCount[static_cast<size_t>(Constants::SceneIndex(level))];
  for (int id = 0; id < n; ++id) {
    engine::SceneObject* copy = engine().Instantiate(*buttonPrefab, &sceneObject());
    if (!copy) continue;
    if (auto* button = copy->GetComponent<ChangeCarButton>()) {
      button->Init(id, level, variant, uIController);
    }
  }
}

void ButtonGridScript::UnmarkButtons() {
  for (const auto& child : sceneObject().children()) {
    // Retired buttons can still be listed as children.
    if (child->IsDestroyRequested()) continue;
    if (auto* button = child->GetComponent<ChangeCarButton>()) button->DisableChosen();
  }
}

}  // namespace rampline::game
