/*
 * Builds each event on the stack of the calling method and pushes it through SendEvent, the one
 * place that calls the sink. Plain events have a fixed name and carry their numbers as parameters.
 * Numbered events put the numbers into the name through FormatName, and most of those pass a null
 * parameter pointer. No state changes between calls, so the methods need no order among
 * themselves.
 */
#include "app/TovikEventManager.h"

namespace rampline::app {
namespace {

// The limits are inclusive: the last stage, level or unlock named here is still sent.
constexpr int kMaxStageForLevelEvents = 9;
constexpr int kMaxLevelForLevelEvents = 14;
constexpr int kMaxStageForUnlockEvents = 19;

// Decimal with a minus sign and no grouping, whatever the process locale.
std::string Text(long long value) { return std::to_string(value); }

// Both limits must hold: stage 9 level 14 passes, while stage 10 level 1 does not. There is no
// lower bound, so zero and negative ids pass.
bool WithinLevelEventLimits(int stageId, int levelId) {
  return stageId <= kMaxStageForLevelEvents && levelId <= kMaxLevelForLevelEvents;
}

}  // namespace

TovikEventManager::TovikEventManager(Sink sink) : sink_(std::move(sink)) {}

// One pass over the format: with 3 and 7, "stage_{0}_level_{1}_start" gives
// "stage_3_level_7_start". Other braces are copied as they are. The checks stop at the terminator,
// so a format ending in "{" is not read past its end.
std::string TovikEventManager::FormatName(const char* format, long long first, long long second) {
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '{' && (p[1] == '0' || p[1] == '1') && p[2] == '}') {
      out += Text(p[1] == '0' ? first : second);
      // Skips two characters; the loop's own step skips the third.
      p += 2;
    } else {
      out += *p;
    }
  }
  return out;
}

// With an empty sink the event is dropped. The parameters are locals of the caller, so a sink that
// needs them later must copy them.
void TovikEventManager::SendEvent(const std::string& eventName, const EventParams* eventParams) {
  if (sink_) sink_(eventName, eventParams);
}

void TovikEventManager::LevelStart(int stageId, int levelId, int attempt) {
  const EventParams params{
      {"stage_id", Text(stageId)}, {"level_id", Text(levelId)}, {"attempt", Text(attempt)}};
  SendEvent("level_start", &params);
}

void TovikEventManager::LevelNStart(int stageId, int levelId) {
  if (!WithinLevelEventLimits(stageId, levelId)) return;
  SendEvent(FormatName(levelNStartFormat, stageId, levelId), nullptr);
}

void TovikEventManager::LevelEnd(int stageId, int levelId, int attempt, int busses,
                                 bool completed) {
  const EventParams params{{"stage_id", Text(stageId)},
                           {"level_id", Text(levelId)},
                           {"attempt", Text(attempt)},
                           {"busses", Text(busses)},
                           {"result", completed ? "win" : "lost"}};
  SendEvent("level_end", &params);
}

void TovikEventManager::LevelNEnd(int stageId, int levelId) {
  if (!WithinLevelEventLimits(stageId, levelId)) return;
  SendEvent(FormatName(levelNEndFormat, stageId, levelId), nullptr);
}

// Sends two events for one stage change; the numbered one is not subject to the limits above.
void TovikEventManager::NextStage(int stageId) {
  const EventParams params{{"stage_id", Text(stageId)}};
  SendEvent("next_stage", &params);
  SendEvent(FormatName(nextStageNFormat, stageId), nullptr);
}

void TovikEventManager::Upgrade(const std::string& stageId, const std::string& levelId,
                                const std::string& upgradeName, int cost) {
  const EventParams params{{"stage_id", stageId},
                           {"level_id", levelId},
                           {"upgrade_name", upgradeName},
                           {"upgrade_currency", "coins"},
                           {"upgrade_cost", Text(cost)}};
  SendEvent("upgrade", &params);
}

void TovikEventManager::StageUnlocked(int stageId) {
  const EventParams params{{"stage_id", Text(stageId)}};
  SendEvent("stage_unlocked", &params);
}

// Stage 19 sends "stage_19_unlocked"; stage 20 sends nothing.
void TovikEventManager::StageNUnlocked(int stageId) {
  if (stageId > kMaxStageForUnlockEvents) return;
  SendEvent(FormatName(stageNUnlockedFormat, stageId), nullptr);
}

void TovikEventManager::VideoForRewardMultiply(int levelId) {
  const EventParams params{{"max_level_id", Text(levelId)}};
  SendEvent("video_for_reward_multiply", &params);
}

void TovikEventManager::VideoForUpgrade(int levelId, const std::string& upgradeName) {
  const EventParams params{{"max_level_id", Text(levelId)}, {"upgrade_name", upgradeName}};
  SendEvent("video_for_upgrade", &params);
}

// The upgrade id goes into the name, so only tier and money are parameters.
void TovikEventManager::UpgradeN(int upgradeId, int tier, std::int64_t moneyLeft) {
  const EventParams params{{"tier", Text(tier)}, {"money_left", Text(moneyLeft)}};
  SendEvent(FormatName(upgradeFormat, upgradeId), &params);
}

void TovikEventManager::UpgradeNByRewardAd(int upgradeId) {
  SendEvent(FormatName(upgradeByRewardAdFormat, upgradeId), nullptr);
}

}  // namespace rampline::app
