#include "game/GameTypes.h"

#include <mutex>

namespace rampline::game {

// One line per folder of the game layer; each folder registers its own types.
void RegisterLevelTypes();
void RegisterCarTypes();
void RegisterCourseTypes();
void RegisterVariantTypes();
void RegisterGameUiTypes();

void RegisterGameTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterLevelTypes();
    RegisterCarTypes();
    RegisterCourseTypes();
    RegisterVariantTypes();
    RegisterGameUiTypes();
  });
}

}  // namespace rampline::game
