#pragma once
// A car-unlock marker on a normal level's course: breaking it tells the level which
// car was reached; the car itself is granted by the new-car screen at the end.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Template.h"

namespace rampline::game {

class GameControllerScript;

class NewCarUnlockScript : public engine::Component {
 public:
  engine::Handle<GameControllerScript> gameController;
  int CarId = 0;
  engine::TemplateRef carModel;
  float carOffset = 7.5f;
  bool isLastUnlock = false;
  std::string saveName = "CarUnlockedDisabled";
  bool _unlocked = false;
  std::string _carAbleToUnlockSave;  // empty until Init
  bool _reportedUnset = false;

  // Set-up by the level with the full stage number and the 1-based marker position.
  void Init(int stageId, GameControllerScript* gc, int id);
  void TryToUnlockCar(bool force);
  void OnTriggerEnter(const engine::TriggerContact& other) override;
};

}  // namespace rampline::game
