#pragma once
// The extra forces a car feels high on a vertical level: an impulse back along z
// every physics step, and a tipping force once it climbs fast. The values depend
// on the car and its variant.
namespace rampline::engine::physics {
class Rigidbody;
}

namespace rampline::game {

class GameControllerScript;

struct VerticalForce {
  float impulseZ;      // a
  float forceZ;        // c
  float pointOffsetZ;  // b
};

// The row for a car of the level's lists.
VerticalForce VerticalForceFor(int carId, int carsVariant);

// Applies the forces when the level is vertical and the body is higher than 35.
void ApplyVerticalLevelForces(const GameControllerScript* level, engine::physics::Rigidbody& body);

}  // namespace rampline::game
