/*
 * Looks up two known banner objects by scene path and returns the highest screen y that any active
 * one reaches.
 */
#include "platform/BannerArea.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"
#include "platform/TestAdNetwork.h"
#include "platform/WebViewAdScreen.h"

namespace rampline::platform {

float BannerTopPixels(engine::Engine& engine) {
  static const std::string kBanners[] = {std::string(TestAdNetwork::kNetworkName) + "/SafeArea/Banner",
                                         std::string(WebViewAdScreen::kRootName) + "/SafeArea/Banner"};
  float top = 0.f;
  for (const std::string& path : kBanners) {
    engine::SceneObject* banner = engine.FindByPath(path);
    if (!banner || !banner->activeInHierarchy()) continue;
    auto* rect = banner->GetComponent<engine::ui::RectTransform>();
    if (!rect) continue;
    // Taking the largest y needs no knowledge of the corner order: banners reaching 120 and 160
    // give 160, and one wholly below the screen leaves 0.
    for (const engine::Vec2& corner : rect->GetScreenCorners()) top = std::max(top, corner.y);
  }
  return top;
}

}  // namespace rampline::platform
