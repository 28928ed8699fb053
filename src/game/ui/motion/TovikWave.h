#pragma once
// Sways its object (a palm, a flag) on two sine waves of game time; each object
// draws its own small frequency offset so neighbours sway out of step.
#include "engine/Component.h"

namespace rampline::game {

class TovikWave : public engine::Component {
 public:
  float FrontWave = 0.5f;  // degrees about x
  float SideWave = 1.f;    // degrees about z
  float scatter = 0.f;     // drawn at start in -0.5 ... 0.5

  void OnFirstFrame() override;
  // The middle angle is the current rotation's quaternion x taken as degrees: a
  // tiny value that keeps the yaw near 0, as the sway was tuned.
  void OnFrame() override;
};

}  // namespace rampline::game
