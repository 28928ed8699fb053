#pragma once
// Registers the level controller, the boot object, the sound source and the blink
// effect that follows the car.
namespace rampline::game {
void RegisterLevelTypes();
}  // namespace rampline::game
