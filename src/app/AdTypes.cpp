/*
 * Turns the advert enums into text: a known member gives its own name, and any other number its
 * decimal form, so a value of 7 cast to AdVariant comes out as "7".
 */
#include "app/AdTypes.h"

namespace rampline::app {

std::string ToString(AdVariant variant) {
  switch (variant) {
    case AdVariant::WIN_COINS_MULTIPLIER:
      return "WIN_COINS_MULTIPLIER";
    case AdVariant::FREE_UPGRADE:
      return "FREE_UPGRADE";
    case AdVariant::NEW_CAR:
      return "NEW_CAR";
    case AdVariant::OFFLINE_REWARD:
      return "OFFLINE_REWARD";
    case AdVariant::NEW_CAR_END_SCREEN:
      return "NEW_CAR_END_SCREEN";
  }
  // Reached only by values outside the enum; with no default case, compilers can warn here about a
  // newly added member.
  return std::to_string(static_cast<int>(variant));
}

std::string ToString(InterstitialPlacement placement) {
  if (placement == InterstitialPlacement::DefaultInterstitial) return "DefaultInterstitial";
  return std::to_string(static_cast<int>(placement));
}

std::string ToString(VideoResult result) {
  switch (result) {
    case VideoResult::Finished:
      return "Finished";
    case VideoResult::Failed:
      return "Failed";
    case VideoResult::Canceled:
      return "Canceled";
  }
  return std::to_string(static_cast<int>(result));
}

}  // namespace rampline::app
