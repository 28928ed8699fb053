#pragma once
// The advert placements and outcomes the game and the SDK wrapper share. A member's
// name is also the placement text handed to the SDK, so the names are fixed.
#include <string>

namespace rampline::app {

enum class AdVariant {
  WIN_COINS_MULTIPLIER = 0,
  FREE_UPGRADE = 1,
  NEW_CAR = 2,
  OFFLINE_REWARD = 3,
  NEW_CAR_END_SCREEN = 4,
};

enum class InterstitialPlacement { DefaultInterstitial = 0 };

// Outcome of a rewarded video; callers grant the reward only for Finished.
enum class VideoResult { Finished = 0, Failed = 1, Canceled = 2 };

std::string ToString(AdVariant variant);
std::string ToString(InterstitialPlacement placement);
std::string ToString(VideoResult result);

}  // namespace rampline::app
