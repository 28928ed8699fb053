#pragma once
// The order in which the course scenes are visited: the base order, or the one the
// remote "SCENE_ORDER" parameter gives, computed once per run of the application.
#include <vector>

namespace rampline::game {

class SceneOrderManager {
 public:
  // The scene index for a base scene index.
  static int GetChangedOrder(int baseIndex);
  // Reads the order from the application service and completes it.
  static void Initialize();
  // The same from a given list (valid entries in order, then the missing indices
  // below the largest one).
  static void Initialize(const std::vector<int>& levelOrder);
  static const std::vector<int>& Order() { return _sceneOrder; }
  static bool IsInitialized() { return _initialized; }
  // Forgets the computed order, as a new launch does (tests, a new engine).
  static void Reset();

 private:
  static inline std::vector<int> _sceneOrder;
  static inline bool _initialized = false;
};

}  // namespace rampline::game
