/*
 * Computes how canvas units map to screen pixels and whether a canvas is a root. An enabled
 * CanvasScaler on the same object decides the factor; otherwise it is 1.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace rampline::engine::ui {

float Canvas::scaleFactor() const {
  const Screen& screen = engine().screen();
  if (const auto* scaler = sceneObject().GetComponent<CanvasScaler>();
      scaler && scaler->enabled()) {
    return scaler->ComputeScaleFactor(screen.width, screen.height);
  }
  return 1.f;
}

bool Canvas::isRootCanvas() const {
  // Starts at the parent, so the canvas does not count itself.
  for (const SceneObject* o = sceneObject().parent(); o; o = o->parent()) {
    if (o->GetComponent<Canvas>()) return false;
  }
  return true;
}

float CanvasScaler::ComputeScaleFactor(int screenWidth, int screenHeight) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.f ? scaleFactor : 1.f;
  // Non-positive sizes would break the logarithms below.
  if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f || screenWidth <= 0 ||
      screenHeight <= 0) {
    return 1.f;
  }
  // Blending in log space keeps a half-way match the geometric mean of both ratios.
  const float logW = std::log2(static_cast<float>(screenWidth) / referenceResolution.x);
  // For a 1600x600 screen and an 800x600 reference the logs are 1 and 0; match 0.5 gives 2^0.5,
  // about 1.41.
  const float logH = std::log2(static_cast<float>(screenHeight) / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.f, 1.f);
  return std::exp2(logW + (logH - logW) * match);
}

}  // namespace rampline::engine::ui
