/*
 * Maps base scene indices to the order they are visited in, computing that order on the first
 * request and keeping it in static state until Reset or another Initialize.
 */
#include "game/constants/SceneOrderManager.h"

#include <algorithm>

#include "app/AppService.h"
#include "game/constants/Constants.h"

namespace rampline::game {

int SceneOrderManager::GetChangedOrder(int baseIndex) {
  if (!_initialized) Initialize();
  if (baseIndex >= 0 && baseIndex < static_cast<int>(_sceneOrder.size())) {
    return _sceneOrder[static_cast<size_t>(baseIndex)];
  }
  // An index outside the order stands for itself, so an empty order changes nothing.
  return baseIndex;
}

void SceneOrderManager::Initialize() {
  app::AppService* service = app::AppService::Instance();
  Initialize(service ? service->GetLevelOrder() : std::vector<int>{});
}

// Given {3, 1}, the largest entry is 3, so the missing 0 and 2 are added behind: {3, 1, 0, 2}.
// Base index 0 then gives 3, and 4 stays 4. With no valid entry max stays -1 and the order is
// empty.
void SceneOrderManager::Initialize(const std::vector<int>& levelOrder) {
  std::vector<int> order;
  int max = -1;
  for (int x : levelOrder) {
    if (x < 0 || x >= Constants::GetScenesCount()) continue;
    order.push_back(x);
    max = std::max(max, x);
  }
  for (int i = 0; i < max; ++i) {
    if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
  }
  _sceneOrder = std::move(order);
  _initialized = true;
}

void SceneOrderManager::Reset() {
  _sceneOrder.clear();
  _initialized = false;
}

}  // namespace rampline::game
