#include "game/GameTypes.h"

#include <mutex>

namespace rampline::game {

// One line per folder of the game layer; each folder registers its own types.
void RegisterLevelTypes();

void RegisterGameTypes() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterLevelTypes(); });
}

}  // namespace rampline::game
