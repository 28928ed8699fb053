#pragma once
// The frame overlay F3 shows and hides: the last frame's time and where it went (physics,
// the components' callbacks, the systems' late work, drawing and the UI's share of it),
// the draw calls, and a graph of every frame of the last second, so that a tester sees a
// hitch when it happens. Hidden, it costs one key check a frame.
namespace rampline::engine {
class Engine;
}

namespace rampline::cli {

// Adds the overlay's object (surviving scene loads) when this build has a UI and a renderer.
void InstallFrameOverlay(engine::Engine& engine);

}  // namespace rampline::cli
