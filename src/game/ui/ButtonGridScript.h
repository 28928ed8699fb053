#pragma once
// The end screen's car grid: one button per car of the course scene and car
// variant, laid out by the grid's layout.
#include "engine/Component.h"
#include "engine/Template.h"

namespace rampline::game {

class UIController;

class ButtonGridScript : public engine::Component {
 public:
  engine::TemplateRef buttonPrefab;  // one grid button, carrying a ChangeCarButton

  // Fills the grid for the stage's position in the cycle and the car variant; a
  // grid filled before is emptied first.
  void PopulateGrid(int level, int variant, UIController* uIController);
  // Hides the "chosen" mark of every button of the grid.
  void UnmarkButtons();
};

}  // namespace rampline::game
