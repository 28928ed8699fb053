#pragma once
// Clips the graphics of its object and everything below it to its rectangle
// (the screen-aligned box around it); touches outside the box miss them too.
#include "engine/Component.h"

namespace rampline::engine::ui {

class RectMask : public Component {};

}  // namespace rampline::engine::ui
