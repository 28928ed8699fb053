#pragma once
// A simple bot for automated play (`rampline --autoplay`): it presses start, holds
// the screen to drive and to boost, skips an offered car, collects at the end
// screen, and between attempts buys the cheapest affordable upgrade. It prints one
// line per attempt:
//   attempt stage=S scene=NAME n=A distance=D coins=C obstacles=O reward=R cash=K target=0|1
#include <functional>
#include <string>

namespace rampline::engine {
class Engine;
}

namespace rampline::game {

struct AutoplayOptions {
  // Where the attempt lines go (stdout when empty).
  std::function<void(const std::string&)> output;
  // A run that has not ended after this much game time is skipped.
  float maxRunSeconds = 90.f;
  // >= 0: no purchases; tyre and power levels are set to this before every start
  // (for measuring a course at a fixed upgrade level).
  int fixedUpgradeLevel = -1;
};

// Adds the bot to the engine; it plays whatever course scene is loaded.
void InstallAutoplay(engine::Engine& engine);
void InstallAutoplay(engine::Engine& engine, AutoplayOptions options);

}  // namespace rampline::game
