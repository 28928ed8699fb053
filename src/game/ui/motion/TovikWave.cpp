#include "game/ui/motion/TovikWave.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Transform.h"

namespace rampline::game {

void TovikWave::OnFirstFrame() {
  // The decoration stream: the same seed sways the same way, and gameplay draws
  // stay where they were.
  scatter = engine().decorationRandom().Range(-0.5f, 0.5f);
}

void TovikWave::OnFrame() {
  const float t = engine().time().time();
  const float q = transform().localRotation().x;
  transform().SetLocalEulerAngles(engine::Vec3(FrontWave * std::sin(t * (scatter + 2.8f)), q,
                                               SideWave * std::sin(t * (scatter + 3.4f))));
}

}  // namespace rampline::game
