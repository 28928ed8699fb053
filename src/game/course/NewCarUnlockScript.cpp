#include "game/course/NewCarUnlockScript.h"

#include "app/Helpers.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/BaseCarController.h"
#include "game/constants/Constants.h"
#include "game/constants/GameAudioSource.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SavedProgress.h"
#include "game/course/TemplatePlacement.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {
namespace {

using Keys = Constants::SaveKeys;

// A car copy shown on a marker stands still: every car controller (the steered,
// boost and hover cars all derive from the base) and every body go, and they are
// switched off at once so that none of them runs a step before the removal.
void MakeStill(engine::Engine& engine, engine::SceneObject& model) {
  // The true argument takes in inactive children too, so a part switched on later brings no
  // controller with it.
  for (BaseCarController* car : model.GetComponentsInChildren<BaseCarController>(true)) {
    car->SetEnabled(false);
    engine.Destroy(car);
  }
  for (auto* body : model.GetComponentsInChildren<engine::physics::Rigidbody>(true)) {
    body->isKinematic = true;
    body->useGravity = false;
    body->SetEnabled(false);
    engine.Destroy(body);
  }
}

}  // namespace

void NewCarUnlockScript::Init(int stageId, GameControllerScript* gc, int id) {
  saveName = saveName + "stage_" + std::to_string(stageId / 2) + "_" + std::to_string(CarId);
  const int variant = gc ? gc->_carsVariant : 0;
  const std::string scene = Constants::GetSceneName(stageId);
  _carAbleToUnlockSave = Keys::GetCarAbleToUnlockSaveKey(scene, variant, id);
  auto& prefs = engine().prefs();
  if (SavedProgress::ReadInt(prefs, saveName, 0) > 0 || Constants::IsBonusLevel(stageId) ||
      SavedProgress::ReadInt(prefs, Keys::GetCarUnlockedSaveKey(scene, variant, id), 0) == 1) {
    engine().Destroy(&sceneObject());
    return;
  }
  gameController = gc;
  if (carModel) {
    engine::SceneObject* model = engine().Instantiate(*carModel, engine::Vec3(carOffset, 0.1f, 0.f),
                                                      TemplateRotation(*carModel));
    if (model) {
      app::Helpers::ChangeTagRecursively(model, "Untagged");
      MakeStill(engine(), *model);
      model->SetParent(&sceneObject(), false);
    }
  }
}

void NewCarUnlockScript::OnTriggerEnter(const engine::TriggerContact& other) {
  engine::EngineLog::Info(other.otherName);
  if (other.otherTag != "Player") return;
  if (_carAbleToUnlockSave.empty()) {
    // No level controller lists this marker, so it knows neither its stage nor its car's
    // keys: the hit is ignored rather than written under an empty key.
    if (!_reportedUnset) {
      engine::EngineLog::Error("content error: " + sceneObject().Path() +
                               ": car unlock marker was never set up by a level controller; "
                               "the hit is ignored");
      _reportedUnset = true;
    }
    return;
  }
  if (gameController) gameController->CarUnlockHit(CarId, false, false);
  engine().prefs().SetInt(_carAbleToUnlockSave, 1);
  TryToUnlockCar(false);
}

void NewCarUnlockScript::TryToUnlockCar(bool force) {
  if (!gameController) return;
  const bool accepted = gameController->CarUnlockHit(CarId, force, isLastUnlock);
  // The level is asked before _unlocked is checked, so it hears of repeated hits, while the
  // breaking, saving and sound happen once.
  if (!accepted || _unlocked) return;
  for (const char* child : {"Text", "NEXT_CAR"}) {
    if (engine::SceneObject* o = sceneObject().Find(child)) engine().Destroy(o);
  }
  // The car flies on through where the glass was.
  if (auto* box = sceneObject().GetComponent<engine::physics::BoxCollider>()) engine().Destroy(box);
  if (engine::SceneObject* glass = sceneObject().Find("Glass")) engine().Destroy(glass);
  if (engine::SceneObject* fireworks = sceneObject().Find("Fireworks")) fireworks->SetActive(true);
  // The next Init that builds the same key finds this 1 and removes the marker.
  engine().prefs().SetInt(saveName, 1);
  _unlocked = true;
  const GameSettings& settings = GameSettings::Instance();
  if (!settings.glassBreakClip.empty()) {
    const int pick = engine().random().Range(0, static_cast<int>(settings.glassBreakClip.size()));
    GameAudioSource::PlayOneShot2D(settings.glassBreakClip[static_cast<size_t>(pick)],
                                   settings.audioVolume);
  }
}

}  // namespace rampline::game
