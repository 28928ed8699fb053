#pragma once
// Swells and shrinks its object between 0 and `maxSize` (scaled time), starting
// part-way through the swell; a beacon or a twinkling star.
#include "engine/Component.h"
#include "engine/FieldCodec.h"

namespace rampline::game {

class SpriteBlink : public engine::Component {
 public:
  enum class StartDirection { Increase = 0, Decrease = 1 };

  float maxSize = 0.4f;
  float startPhasePercent = 0.5f;
  float speed = 0.4f;  // scale per second
  StartDirection startDirection = StartDirection::Increase;
  float dir = 1.f;

  void OnFirstFrame() override;
  // Turns before the step and never clamps: the scale overshoots the bounds by at
  // most one frame's step, as the effect was tuned.
  void OnFrame() override;
};

}  // namespace rampline::game

namespace rampline::engine {
template <>
struct EnumNames<game::SpriteBlink::StartDirection> {
  static constexpr std::array<std::pair<const char*, game::SpriteBlink::StartDirection>, 2> kNames{{
      {"Increase", game::SpriteBlink::StartDirection::Increase},
      {"Decrease", game::SpriteBlink::StartDirection::Decrease},
  }};
};
}  // namespace rampline::engine
