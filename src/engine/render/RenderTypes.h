#pragma once
// Entry points of the render library: the content types it adds, and installing
// the window and renderer on an engine.
#include "engine/render/Renderer.h"

namespace rampline::engine {
class Engine;
}

namespace rampline::engine::render {

// Registers Camera, MeshFilter, MeshRenderer, Light and ParticleSystem with their
// fields and methods, and the loaders of Material ("materials/x"), Mesh (".gltf",
// ".glb") and Texture (".png", ".jpg", render-target ".json") assets. Idempotent.
void RegisterRenderTypes();

// Adds the renderer (and, for a window or SDL offscreen, the window system, which
// pumps events) to `engine`, sets engine.screen() to the size, and reads the
// active scene's render settings. Window falls back to offscreen, offscreen
// from SDL's driver to bare EGL, and both to the null renderer, with a log line
// each time; the returned renderer's mode() says what runs.
Renderer* InstallRenderer(Engine& engine, RendererMode mode, int width, int height);

}  // namespace rampline::engine::render
