#pragma once
// The game's audio clips and master volume: one settings asset, loaded on first use
// from "ScriptableObjects/GameSettings" and shared by all code. A clip is a content
// path; an empty one is missing, and every player of a clip skips a missing one.
#include <memory>
#include <string>
#include <vector>

namespace rampline::engine {
class Assets;
}

namespace rampline::game {

struct GameSettings {
  static constexpr const char* kResourcePath = "ScriptableObjects/GameSettings";

  std::string engineClip;
  std::string engineStartClip;
  std::string boostClip;
  std::string wheelSkidClip;
  std::string windClip;
  std::vector<std::string> crashClip;
  std::string purchaseClip;
  std::string countingPointsAudioClip;
  std::string labelSlideAudioClip;
  std::string asphaltClip;
  float audioVolume = 1.f;
  std::string upgradeButtonClip;
  std::string buttonClip;
  std::string buttonInactiveClip;
  std::string cashButtonClip;
  std::string pickupCoinClip;
  std::vector<std::string> glassBreakClip;
  std::vector<std::string> fireworksClip;
  std::string levelCompletedClip;
  std::string minigameTickClip;
  std::string boostStartClip;
  std::string hoverEngineClip;
  std::string hoverEngineStartClip;

  // The shared settings; the defaults (no clips, volume 1) when the asset cannot
  // be loaded, with one error line.
  static const GameSettings& Instance();
  // Forgets the loaded settings so the next Instance() loads again (a new content root).
  static void Reset();
  // Registers the asset loader (idempotent; Instance() does it too).
  static void RegisterLoader();
};

}  // namespace rampline::game
