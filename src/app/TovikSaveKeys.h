#pragma once
// Preference keys of the game's SDK wrapper (interstitial pacing and rate-us
// counters). The game reaches them as Constants::TovikSaveKeys.
namespace rampline::app {

struct TovikSaveKeys {
  static constexpr const char* LastInterstitialTime = "LastInterstitialTime";
  static constexpr const char* InterstitialPlacementCounter = "InterstitialPlacementCounter";
  static constexpr const char* FirstIntertitialShown = "FirstIntertitialShown";
  static constexpr const char* RateUsWasShown = "RateUsWasShown";
  static constexpr const char* RateUsCounter = "RateUsCounter";
  static constexpr const char* AlreadyRated = "AlreadyRated";
};

}  // namespace rampline::app
