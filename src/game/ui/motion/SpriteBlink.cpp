/*
 * Keeps no copy of the size: the transform holds the current scale, and `dir` is the state that
 * carries over between frames.
 */
#include "game/ui/motion/SpriteBlink.h"

#include "engine/Engine.h"
#include "engine/Transform.h"

namespace rampline::game {

void SpriteBlink::OnFirstFrame() {
  dir = startDirection == StartDirection::Decrease ? -1.f : 1.f;
  // With the default fields this starts at 0.4 * 0.5 = 0.2.
  transform().SetLocalScale(engine::Vec3(maxSize * startPhasePercent));
}

void SpriteBlink::OnFrame() {
  const float x = transform().localScale().x;
  if (x > maxSize) dir = -1.f;
  if (x <= 0.f) dir = 1.f;
  transform().SetLocalScale(transform().localScale() +
                            engine::Vec3(speed * dir * engine().time().deltaTime()));
}

}  // namespace rampline::game
