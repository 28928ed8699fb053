#pragma once
// The game keeps a few things process-wide: the app service singleton and the
// factories of its wrapper, the remote scene order, the loaded settings asset and
// the haptics backend. Every test world starts and ends with them fresh, so no
// test sees another's state.
#include "app/AppService.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SceneOrderManager.h"
#include "platform/Haptics.h"

namespace rampline::game {

inline void ResetGameGlobals() {
  platform::SetHaptics(nullptr);
  app::AppService::SetFactories(nullptr, nullptr);
  app::AppService::ResetForNewEngine();
  SceneOrderManager::Reset();
  GameSettings::Reset();
}

}  // namespace rampline::game
