/*
 * Looks a level type's name up in its EnumNames table; a value without an entry gives
 * "Horizontal".
 */
#include "game/level/LevelType.h"

namespace rampline::game {

const char* ToString(LevelType type) {
  for (const auto& [name, value] : engine::EnumNames<LevelType>::kNames) {
    if (value == type) return name;
  }
  return "Horizontal";
}

}  // namespace rampline::game
