/*
 * Connects rendering to the engine: it registers the asset loaders and component types, then
 * chooses a backend and installs the renderer. InstallRenderer() registers first, then tries the
 * requested kind of surface and falls back step by step, from window to SDL offscreen to EGL to
 * the null backend. `surface`, `backend` and `mode` are kept in agreement along the way, because
 * the later steps use them to decide on a Window system and to construct the Renderer.
 */
#include "engine/render/RenderTypes.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "engine/render/GltfMeshLoader.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullBackend.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextureLoader.h"
#include "engine/render/Window.h"

namespace rampline::engine::render {

namespace {

std::shared_ptr<Material> LoadMaterialAsset(const std::string& path, Assets& assets) {
  // The extension is optional: "materials/Sky" reads "materials/Sky.json". Errors name the
  // completed file, while the material keeps the path as it was asked for.
  const std::string file = path.ends_with(".json") ? path : path + ".json";
  const Json j = SceneBuilder::ParseJson(file, assets.ReadText(file));
  // The context only names the place of an error; the material's texture is loaded
  // through the Assets that asked for the material.
  Engine* engine = Engine::Current();
  // LoadContext takes an engine by reference, so a missing one has to be reported before the
  // context is built.
  if (!engine) throw ContentError(file, "$", "materials load inside a running engine");
  LoadContext ctx(*engine, file);
  auto material = std::make_shared<Material>();
  material->name = path;
  ReadMaterialFields(j, *material, ctx, &assets);
  return material;
}

std::shared_ptr<Mesh> LoadMeshAsset(const std::string& path, Assets& assets) {
  // The comparison is case-sensitive, so "car.GLB" ends in the error below.
  if (path.ends_with(".gltf") || path.ends_with(".glb")) return LoadGltfMesh(path, assets);
  throw ContentError(path, "$", "meshes are glTF files (.gltf or .glb)");
}

}  // namespace

// May be called repeatedly: the texture loader is registered on each call, the rest on the first
// one only.
void RegisterRenderTypes() {
  // Outside the once-block: our texture loader also reads render-target descriptions,
  // so it must be the one in force even when another library registered one before.
  AssetLoaders::Register<Texture>(LoadTextureAsset);
  static std::once_flag once;
  // Threads arriving during the first registration wait for it to finish, so none returns with the
  // component types half registered.
  std::call_once(once, [] {
    AssetLoaders::Register<Material>(LoadMaterialAsset);
    AssetLoaders::Register<Mesh>(LoadMeshAsset);

    auto& registry = ComponentRegistry::Global();
    // The strings are the names content uses for types and fields, so renaming a C++ member must
    // leave them as they are.
    registry.Register<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth)
        .Field("targetTexture", &Camera::targetTexture);
    registry.Register<MeshFilter>("MeshFilter")
        .Field("primitive", &MeshFilter::primitive)
        .Field("mesh", &MeshFilter::mesh);
    registry.Register<MeshRenderer>("MeshRenderer")
        .FieldFn("material",
                 [](MeshRenderer& r, const Json& j, LoadContext& ctx) {
                   // "material" fills slot 0 through SetSharedMaterial(), which also forgets a
                   // private copy made for that slot. "materials" addresses the same vector as a
                   // whole.
                   MaterialPtr m;
                   ReadMaterialRef(j, m, ctx);
                   r.SetSharedMaterial(std::move(m));
                 })
        .Field("materials", &MeshRenderer::materials)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows);
    registry.Register<Light>("Light")
        .Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadowStrength", &Light::shadowStrength);
    // Stop is overloaded, so the cast below picks the version without arguments, which lets live
    // particles finish.
    registry.Register<ParticleSystem>("ParticleSystem")
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("endSize", &ParticleSystem::endSize)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("emissionEnabled", &ParticleSystem::emissionEnabled)
        .Field("material", &ParticleSystem::material)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop))
        .Method("Clear", &ParticleSystem::Clear)
        .Method("Emit", &ParticleSystem::Emit)
        .Method("SetEmissionEnabled", &ParticleSystem::SetEmissionEnabled);
  });
}

// Gives the engine a renderer even when no GL context can be had, since each failure leads on to
// the next choice. The renderer is moved into the engine, and the returned pointer does not own
// it.
Renderer* InstallRenderer(Engine& engine, RendererMode mode, int width, int height) {
  RegisterRenderTypes();
  // The floor of 1 keeps both sizes positive, so a width-to-height ratio cannot divide by zero.
  engine.screen().width = std::max(width, 1);
  engine.screen().height = std::max(height, 1);

  std::unique_ptr<RenderBackend> backend;
  std::shared_ptr<GlSurface> surface;
  // Returns true only with `backend` set. A null surface means creation failed; an exception from
  // the GL backend is logged and becomes false, with `backend` still empty, so the caller can try
  // something else.
  auto tryGl = [&](const std::shared_ptr<GlSurface>& s) {
    if (!s) return false;
    try {
      backend = std::make_unique<GlBackend>(s);
      return true;
    } catch (const std::exception& e) {
      EngineLog::Error(std::string("renderer: ") + e.what());
      return false;
    }
  };
  std::string error;
  // RAMPLINE_OFFSCREEN=egl skips SDL's offscreen driver (to exercise the EGL path).
  const char* forced = std::getenv("RAMPLINE_OFFSCREEN");
  // With the variable set to "egl", `surface` is still null at the offscreen attempt unless
  // something was created before it, so tryGl() fails at once and EGL follows without the SDL
  // warning.
  const bool forceEgl = forced && std::string(forced) == "egl";
  if (mode == RendererMode::Window) {
    surface = CreateSdlSurface(false, width, height, "Rampline", error);
    if (!tryGl(surface)) {
      EngineLog::Warning("renderer: no window (" + error + "), drawing offscreen");
      // Dropping the surface keeps a Window system from being attached to it later, and changing
      // `mode` leads into the offscreen block below.
      surface.reset();
      mode = RendererMode::Offscreen;
    }
  }
  if (mode == RendererMode::Offscreen && !backend) {
    if (!forceEgl) surface = CreateSdlSurface(true, width, height, "Rampline", error);
    if (!tryGl(surface)) {
      if (!forceEgl)
        EngineLog::Warning("renderer: SDL offscreen failed (" + error + "), trying EGL");
      surface = CreateEglSurface(error);
      if (!tryGl(surface)) {
        EngineLog::Error("renderer: no GL context (" + error + "), running the null renderer");
        // No surface remains for the null renderer, so no Window system is added, and the Renderer
        // is told the mode that was reached.
        surface.reset();
        mode = RendererMode::Null;
      }
    }
  }
  // Covers both a request for the null renderer and the case where every GL attempt failed; from
  // here on `backend` is set.
  if (!backend) backend = std::make_unique<NullBackend>();
  // The window pumps events before anything reads input; it shares the surface.
  if (surface && surface->sdlWindow()) engine.AddSystem(std::make_unique<Window>(engine, surface));
  if (mode == RendererMode::Offscreen) {
    // The offscreen driver has no real window size: the frame is the asked size.
    engine.screen().width = std::max(width, 1);
    engine.screen().height = std::max(height, 1);
  }
  EngineLog::Info("renderer: " + backend->description());
  // `mode` may differ from the one requested: a window request on a machine without a display can
  // arrive here as Offscreen or Null.
  Renderer* renderer = engine.AddSystem(std::make_unique<Renderer>(mode, std::move(backend)));
  // A scene that became active before this call had no renderer to take its settings, so they are
  // applied now.
  if (Scene* scene = engine.activeScene()) renderer->ApplySceneSettings(engine, *scene);
  return renderer;
}

}  // namespace rampline::engine::render
