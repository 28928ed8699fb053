#pragma once
// Turns game moments (level start and end, stage change, upgrade purchase) into named
// analytics events with text parameters and hands them to the SDK. Stateless; made by
// AppService at initialization. The per-stage events are capped (stage 9, level 14,
// unlocked stage 19) so the event names stay a small, fixed set on the analytics side.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ITovikEventManager.h"

namespace rampline::app {

// Parameters in insertion order; every value is text.
using EventParams = std::vector<std::pair<std::string, std::string>>;

class TovikEventManager final : public ITovikEventManager {
 public:
  static constexpr const char* levelNStartFormat = "stage_{0}_level_{1}_start";
  static constexpr const char* levelNEndFormat = "stage_{0}_level_{1}_end";
  static constexpr const char* nextStageNFormat = "next_stage_{0}";
  static constexpr const char* stageNUnlockedFormat = "stage_{0}_unlocked";
  static constexpr const char* upgradeFormat = "upgrade_{0}";
  static constexpr const char* upgradeByRewardAdFormat = "upgrade_{0}_by_reward_ad";

  // `params` is null for an event sent without a parameter map.
  using Sink = std::function<void(const std::string& name, const EventParams* params)>;
  explicit TovikEventManager(Sink sink);

  void SendEvent(const std::string& eventName, const EventParams* eventParams);

  void LevelStart(int stageId, int levelId, int attempt) override;
  void LevelNStart(int stageId, int levelId) override;
  void LevelEnd(int stageId, int levelId, int attempt, int busses, bool completed) override;
  void LevelNEnd(int stageId, int levelId) override;
  void NextStage(int stageId) override;
  void Upgrade(const std::string& stageId, const std::string& levelId,
               const std::string& upgradeName, int cost) override;

  // Offered to the game, not called by its flow.
  void StageUnlocked(int stageId);
  void StageNUnlocked(int stageId);
  void VideoForRewardMultiply(int levelId);
  void VideoForUpgrade(int levelId, const std::string& upgradeName);
  void UpgradeN(int upgradeId, int tier, std::int64_t moneyLeft);
  void UpgradeNByRewardAd(int upgradeId);

  // "{0}" and "{1}" replaced by the numbers in decimal.
  static std::string FormatName(const char* format, long long first, long long second = 0);

 private:
  Sink sink_;
};

}  // namespace rampline::app
