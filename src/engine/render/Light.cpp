/*
 * Reads the direction from the transform on each call, so turning the object turns the light.
 */
#include "engine/render/Light.h"

#include "engine/Transform.h"

namespace rampline::engine::render {

Vec3 Light::direction() const { return transform().forward(); }

}  // namespace rampline::engine::render
