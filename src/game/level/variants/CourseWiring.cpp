/*
 * Points tagged obstacles at their level and chooses a course template by car variant.
 */
#include "game/level/variants/CourseWiring.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "game/course/ObstacleScript.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

void WireObstacles(GameControllerScript& level, std::string_view tag) {
  for (engine::SceneObject* object : level.engine().FindAllWithTag(tag)) {
    // Objects that have the tag but no ObstacleScript are passed over.
    if (auto* obstacle = object->GetComponent<ObstacleScript>()) obstacle->gcScript = &level;
  }
}

engine::TemplateRef PickForVariant(const std::vector<engine::TemplateRef>& perVariant,
                                   int variant) {
  // A negative variant must be caught before the cast, which would turn it into a huge index.
  if (perVariant.empty() || variant < 0) return nullptr;
  // With 3 templates, variant 4 takes index 1.
  return perVariant[static_cast<size_t>(variant) % perVariant.size()];
}

}  // namespace rampline::game
