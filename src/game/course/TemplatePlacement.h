#pragma once
// Reading a template's own placement (its root "position" and "rotation"), for
// code that places a copy relative to where the template was authored.
#include "engine/Math.h"
#include "engine/Template.h"

namespace rampline::game {

// The root's "position", or the origin when it has none.
engine::Vec3 TemplatePosition(const engine::Template& source);
// The root's "rotation" (Euler degrees), or no rotation when it has none.
engine::Quat TemplateRotation(const engine::Template& source);

}  // namespace rampline::game
