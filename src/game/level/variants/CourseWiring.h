#pragma once
// Hands the level to the score triggers the course pieces carry.
#include <string_view>
#include <vector>

#include "engine/Template.h"

namespace rampline::game {

class GameControllerScript;

// Every object tagged `tag` that carries an ObstacleScript reports to `level`.
void WireObstacles(GameControllerScript& level, std::string_view tag);

// The course template of a car variant; a scene with fewer entries than car
// variants repeats them. Null when there are none.
engine::TemplateRef PickForVariant(const std::vector<engine::TemplateRef>& perVariant, int variant);

}  // namespace rampline::game
