#pragma once
// Marks the launcher trigger at the end of a start ramp: the boost car looks for
// it (by its registered type name) and is thrown off when it enters.
#include "engine/Component.h"

namespace rampline::game {

class RampLauncher : public engine::Component {};

}  // namespace rampline::game
