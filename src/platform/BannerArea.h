#pragma once
// Where the banner adverts lie: the test ad network's and the cross-promotion web view's
// banners run along the bottom of the safe area, over the game. The game keeps its own
// bottom elements (upgrade cards, the menu's square, the boost bar) above this line.
namespace rampline::engine {
class Engine;
}

namespace rampline::platform {

// The top edge of the highest banner on screen, in screen pixels up from the bottom
// edge; 0 while no banner shows.
float BannerTopPixels(engine::Engine& engine);

}  // namespace rampline::platform
