#pragma once
// The end screen's reward multiplier: an arrow swings over a dial (unscaled time),
// the reward next to it follows the multiplier under the arrow, with a tick each
// time that multiplier changes. Asking for the multiplied reward freezes the arrow.
#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::engine::ui {
class RectTransform;
class Text;
}  // namespace rampline::engine::ui

namespace rampline::game {

class EndScreenAdBonusScript : public engine::Component {
 public:
  engine::Handle<engine::ui::RectTransform> arrow;  // its rotation about z is the state
  engine::Handle<engine::ui::Text> cash;            // the multiplied reward
  int dir = -1;
  float speed = 720.f;        // degrees per second
  float maxRotation = 137.f;  // swing limit on both sides
  bool stop = false;
  int baseCash = 0;  // the level's reward, set when the end screen opens
  int _lastMultiplier = 0;

  // The multiplier for an arrow angle in degrees (-180..180).
  static int MultiplierForAngle(float z);
  // The arrow's angle about z in degrees, in -180..180 (0 without an arrow).
  float ArrowAngle() const;
  void SetArrowAngle(float z);

  int GetMultiplier() const { return MultiplierForAngle(ArrowAngle()); }
  // Freezes the arrow for good and answers the multiplier under it.
  int GetRewardMultiplier() {
    stop = true;
    return GetMultiplier();
  }
  void SetCash(int value) { baseCash = value; }

  void OnFirstFrame() override;
  void OnFrame() override;
};

}  // namespace rampline::game
