#pragma once
// The game's analytics events as the game sends them (level start and end, stage
// change, upgrade purchase); the event manager turns them into SDK events.
#include <string>

namespace rampline::app {

class ITovikEventManager {
 public:
  virtual ~ITovikEventManager() = default;
  virtual void LevelStart(int stageId, int levelId, int attempt) = 0;
  virtual void LevelNStart(int stageId, int levelId) = 0;
  virtual void LevelEnd(int stageId, int levelId, int attempt, int busses, bool completed) = 0;
  virtual void LevelNEnd(int stageId, int levelId) = 0;
  virtual void NextStage(int stageId) = 0;
  virtual void Upgrade(const std::string& stageId, const std::string& levelId,
                       const std::string& upgradeName, int cost) = 0;
};

}  // namespace rampline::app
