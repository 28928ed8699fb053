// The GL backend, offscreen: the demo scene against a stored picture, and small
// scenes that each show one behaviour in the pixels (emission, sky, fog, culling,
// shadows, render targets, screenshots), on SDL's offscreen driver and bare EGL.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>

#include "engine/render/RenderQuality.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureLoader.h"
#include "engine/render/Window.h"
#include "render_test_support.h"
#include "support/MesaDriverPin.h"


// LeakSanitizer's runtime finds this hook by its exact unmangled name. Renaming it or dropping
// extern "C" would still build, but the suppressions would no longer apply.
extern "C" const char* __lsan_default_suppressions() {
  return rampline::testing::kMesaLeakSuppressions;
}

namespace rampline::engine::render {
namespace {

using testing::MakeEngine;
using testing::RunFrames;
using testing::ScratchDir;
using testing::WriteFile;

// One picture read back from the renderer: four bytes per pixel in RGBA order, rows running from
// the bottom up, so y = 0 is the lowest row on screen.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // Example: in a 64 wide frame the pixel (32, 24) starts at byte (24 * 64 + 32) * 4 = 6272. There
  // is no bounds check, so x and y must lie inside the frame.
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  Color ColorAt(int x, int y) const {
    const uint8_t* p = At(x, y);
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
  }
};

// Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns a Frame.
Frame Grab(Renderer& r) {
  Frame f;
  EXPECT_TRUE(r.ReadFrame(f.width, f.height, f.rgba));
  return f;
}

// Alpha is not compared. The tolerance is on the 0 to 1 scale, so 0.02 allows about 5 of 255 steps
// in a channel.
void ExpectColor(const Color& actual, const Color& expected, float tolerance,
                 const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
  EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
  EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}

// A camera at the origin looking along +Z, no light, no ambient: an object shows
// exactly its emission (lit) or its colour (unlit).
struct GlFixture {
  // The order of set-up matters: the scene file must exist before it is loaded, and the renderer
  // is installed before the load because the scene's settings end up in the renderer's settings.
  explicit GlFixture(int w = 64, int h = 48, bool ambient = false) : root(ScratchDir("content")) {
    // With ambient on, a surface that gets no other light still shows 0.2 per channel, the value
    // the shadow tests look for. With it off, such a surface is black.
    WriteFile(root / "scenes/Empty.json", std::string(R"({"settings": {"ambientLight": )") +
                                              (ambient ? "[0.2, 0.2, 0.2]" : "[0, 0, 0]") +
                                              R"(}, "objects": []})");
    engine = MakeEngine(root);
    renderer = InstallRenderer(*engine, RendererMode::Offscreen, w, h);
    EXPECT_TRUE(engine->LoadSceneNow("Empty"));
    camera = engine->CreateObject("Camera")->AddComponent<Camera>();
    // Clearing to solid black means a pixel that no object covers reads as 0 in each colour
    // channel.
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color{0, 0, 0, 1};
  }
  // Objects are named mesh1, mesh2 and so on in the order of the calls, so a test can find them
  // again by name. Each starts with a new material of its own, which keeps changes to one mesh
  // from showing on another.
  MeshRenderer* Add(PrimitiveType type, Vec3 position, Vec3 euler = {}, Vec3 scale = {1, 1, 1}) {
    SceneObject* o = engine->CreateObject(std::string("mesh") + std::to_string(++count));
    o->transform().SetPosition(position);
    o->transform().SetEulerAngles(euler);
    o->transform().SetLocalScale(scale);
    o->AddComponent<MeshFilter>()->SetPrimitive(type);
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::make_shared<Material>());
    return r;
  }
  // Runs one whole engine frame before reading the pixels back, so changes made since the last
  // call are in the returned picture.
  Frame Draw() {
    RunFrames(*engine, 1);
    return Grab(*renderer);
  }
  std::filesystem::path root;
  std::unique_ptr<Engine> engine;
  Renderer* renderer;
  Camera* camera;
  int count = 0;
};

TEST(GlRenderer, RunsOffscreenWithoutADisplay) {
  GlFixture f;
  EXPECT_EQ(f.renderer->mode(), RendererMode::Offscreen) << f.renderer->description();
  // The engine's screen size follows the size the renderer was installed with, not a default.
  EXPECT_EQ(f.engine->screen().width, 64);
  const Frame frame = f.Draw();
  EXPECT_EQ(frame.width, 64);
  EXPECT_EQ(frame.height, 48);
}

// Emission set at run time shows from the next frame, on that renderer only.
TEST(GlRenderer, EmissionColourChangesAtRunTime) {
  GlFixture f;
  MeshRenderer* left = f.Add(PrimitiveType::Quad, {-1.2f, 0, 3}, {}, {2, 2, 1});
  MeshRenderer* right = f.Add(PrimitiveType::Quad, {1.2f, 0, 3}, {}, {2, 2, 1});
  // Both quads point at this one material object. Its colour is black, so the red in the pixels
  // can come from emission alone.
  auto shared = std::make_shared<Material>();
  shared->color = Color{0, 0, 0, 1};
  shared->emissionColor = Color{1, 0, 0, 1};
  left->SetSharedMaterial(shared);
  right->SetSharedMaterial(shared);
  Frame frame = f.Draw();
  ExpectColor(frame.ColorAt(16, 24), {1, 0, 0}, 0.02f, "left red");
  ExpectColor(frame.ColorAt(48, 24), {1, 0, 0}, 0.02f, "right red");
  // Going through material() gives the left renderer its own copy to change. Editing the shared
  // object instead would have turned the right quad green too.
  left->material().SetEmissionColor({0, 1, 0, 1});
  frame = f.Draw();
  ExpectColor(frame.ColorAt(16, 24), {0, 1, 0}, 0.02f, "left green now");
  ExpectColor(frame.ColorAt(48, 24), {1, 0, 0}, 0.02f, "right keeps the shared red");
  // +X is to the right on screen.
  EXPECT_LT(f.engine->FindObject("mesh1")->transform().position().x, 0.f);
}

// A see-through surface with a fade window is see-through only inside it (pixels from
// the bottom-left) and opaque beyond its soft edge; without a window, everywhere.
TEST(GlRenderer, FadeWindowLimitsTheSeeThroughPart) {
  GlFixture f;
  // A blue backdrop behind a red pane of alpha 0.5 blends to half red and half blue. Where the
  // pane is opaque the pixel is pure red, so the two states are easy to tell apart.
  MeshRenderer* back = f.Add(PrimitiveType::Quad, {0, 0, 5}, {}, {20, 20, 1});
  back->material().color = Color{0, 0, 0, 1};
  back->material().emissionColor = Color{0, 0, 1, 1};
  MeshRenderer* glass = f.Add(PrimitiveType::Quad, {0, 0, 3}, {}, {20, 20, 1});
  glass->material().color = Color{0, 0, 0, 0.5f};
  glass->material().emissionColor = Color{1, 0, 0, 1};
  glass->material().transparent = true;
  Frame frame = f.Draw();
  ExpectColor(frame.ColorAt(8, 24), {0.5f, 0, 0.5f}, 0.03f, "half and half, no window");
  ExpectColor(frame.ColorAt(60, 24), {0.5f, 0, 0.5f}, 0.03f, "half and half, no window");
  // The window covers the leftmost 16 columns over the full height of 48 rows. Column 8 lies
  // inside it, and column 60 is far enough past the edge to be clear of the soft transition.
  glass->material().fadeWindow = Vec4(0.f, 0.f, 16.f, 48.f);
  frame = f.Draw();
  ExpectColor(frame.ColorAt(8, 24), {0.5f, 0, 0.5f}, 0.03f, "inside the window");
  ExpectColor(frame.ColorAt(60, 24), {1, 0, 0}, 0.03f, "beyond the window's edge");
}

// Changed pixels (a video frame, a redrawn picture) show once the texture is marked changed.
TEST(GlRenderer, TexturePixelsUpdateWhenMarkedChanged) {
  GlFixture f;
  // A single red texel, so whichever part of the quad is sampled gives the same colour.
  auto picture = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{255, 0, 0, 255});
  MeshRenderer* r = f.Add(PrimitiveType::Quad, {0, 0, 2}, {}, {1, 1, 1});
  r->material().shader = ShaderKind::Unlit;
  r->material().SetTexture(picture);
  ExpectColor(f.Draw().ColorAt(32, 24), {1, 0, 0}, 0.02f, "first picture");
  // The pixels change in memory, but without MarkChanged the renderer keeps drawing its uploaded
  // copy. Code that edits a texture has to mark it, or the change stays invisible.
  picture->rgba = {0, 0, 255, 255};
  ExpectColor(f.Draw().ColorAt(32, 24), {1, 0, 0}, 0.02f,
              "not marked yet: the copy on the GPU stays");
  picture->MarkChanged();
  ExpectColor(f.Draw().ColorAt(32, 24), {0, 0, 1}, 0.02f, "marked: new pixels");
  // Width and pixels change together before the mark, since a 2 by 1 texture needs 2 * 1 * 4 = 8
  // bytes. No frame is drawn while the two disagree.
  picture->width = 2;
  picture->rgba = {0, 255, 0, 255, 0, 255, 0, 255};
  picture->MarkChanged();
  ExpectColor(f.Draw().ColorAt(32, 24), {0, 1, 0}, 0.02f, "new size");
}

TEST(GlRenderer, SkyCanBeSwappedAtRunTime) {
  GlFixture f;
  f.camera->clearFlags = CameraClearFlags::Skybox;
  // Builds a sky material from three colours. Each call returns a new object, so swapping the sky
  // replaces the material and does not edit the one in use.
  auto sky = [](Color top, Color horizon, Color bottom) {
    auto m = std::make_shared<Material>();
    m->shader = ShaderKind::Sky;
    m->topColor = top;
    m->horizonColor = horizon;
    m->bottomColor = bottom;
    return m;
  };
  f.camera->sceneObject().transform().SetEulerAngles({-30, 0, 0});  // looking up a little
  f.renderer->settings().SetSkybox(sky({0, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}));
  Frame frame = f.Draw();
  // Rows run bottom-up, so y = 47 is the top row of the 48 and y = 0 the bottom one.
  const Color top = frame.ColorAt(32, 47), bottom = frame.ColorAt(32, 0);
  // The horizon is white, where blue and red are equal. Blue minus red is therefore 0 at the
  // horizon and grows towards the blue top colour, which makes it a measure of how far the
  // gradient has moved.
  EXPECT_GT(top.b - top.r, 0.3f) << "upper rows lean to the top colour";
  EXPECT_GT(top.b, bottom.b - 0.01f);
  f.camera->sceneObject().transform().SetEulerAngles({60, 0, 0});  // looking down
  frame = f.Draw();
  // The same measure for the lower half: green minus red is 0 at the white horizon and rises
  // towards the green bottom colour.
  EXPECT_GT(frame.ColorAt(32, 24).g - frame.ColorAt(32, 24).r, 0.3f)
      << "below the horizon: bottom colour";
  // With the same yellow in all three places the gradient is flat, so a pixel near the corner is
  // as good as the centre.
  f.renderer->settings().SetSkybox(sky({1, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 0, 1}));
  frame = f.Draw();
  ExpectColor(frame.ColorAt(5, 5), {1, 1, 0}, 0.02f, "swapped sky");

  // A panorama: lower half green, upper half blue (rows bottom-up), tinted by the colour.
  auto panorama = sky({}, {}, {});
  // The first two texels are the bottom row, green, and the last two the top row, blue.
  panorama->mainTexture = std::make_shared<Texture>(
      2, 2, std::vector<uint8_t>{0, 255, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255});
  // The tint multiplies the picture. Green stays at 1, so looking down shows no change, while blue
  // is halved to the 0.5 expected when looking up.
  panorama->color = Color{1, 1, 0.5f, 1};
  f.renderer->settings().SetSkybox(panorama);
  ExpectColor(f.Draw().ColorAt(32, 24), {0, 1, 0}, 0.02f, "looking down at the panorama");
  f.camera->sceneObject().transform().SetEulerAngles({-70, 0, 0});
  ExpectColor(f.Draw().ColorAt(32, 24), {0, 0, 0.5f}, 0.02f, "looking up, tinted");
}

TEST(GlRenderer, FogTintsByDistance) {
  struct Case {
    bool fog;
    float z;
    Color expected;
  };
  // Linear fog from 10 to 20 gives 0 at distance 5, (15 - 10) / 10 = 0.5 at 15, and is held at 1
  // by 30. Over a white surface the fog colour (1, 0, 1) lowers green alone, so the expected green
  // is 1 minus the fog.
  for (const Case& c : {Case{false, 30.f, {1, 1, 1}}, Case{true, 30.f, {1, 0, 1}},
                        Case{true, 5.f, {1, 1, 1}}, Case{true, 15.f, {1, 0.5f, 1}}}) {
    GlFixture f;
    // The quad grows with its distance, to 60 units at z = 30, so it covers the centre pixel at
    // each depth tested.
    MeshRenderer* r = f.Add(PrimitiveType::Quad, {0, 0, c.z}, {}, {c.z * 2, c.z * 2, 1});
    r->material().shader = ShaderKind::Unlit;
    RenderSettings& s = f.renderer->settings();
    s.fog = c.fog;
    s.fogMode = FogMode::Linear;
    s.fogStartDistance = 10.f;
    s.fogEndDistance = 20.f;
    s.fogColor = Color{1, 0, 1, 1};
    ExpectColor(f.Draw().ColorAt(32, 24), c.expected, 0.03f, "z " + std::to_string(c.z));
  }
}

// Each fog mode, on a lit and an unlit surface, as the settings' own formula says.
TEST(GlRenderer, EveryFogModeMatchesItsFormula) {
  // A new fixture for each pairing keeps fog settings and materials from carrying over between the
  // six combinations.
  for (const FogMode mode : {FogMode::Linear, FogMode::Exponential, FogMode::ExponentialSquared}) {
    for (const ShaderKind shader : {ShaderKind::Unlit, ShaderKind::Lit}) {
      GlFixture f;
      MeshRenderer* r = f.Add(PrimitiveType::Quad, {0, 0, 15.f}, {}, {30.f, 30.f, 1});
      r->material().shader = shader;
      // No light and no ambient: a lit surface shows its emission alone.
      if (shader == ShaderKind::Lit) r->material().SetEmissionColor({1, 1, 1, 1});
      RenderSettings& s = f.renderer->settings();
      s.fog = true;
      s.fogMode = mode;
      s.fogStartDistance = 10.f;
      s.fogEndDistance = 20.f;
      s.fogDensity = 0.08f;
      s.fogColor = Color{1, 0, 1, 1};
      // The expected value comes from the settings' own function, so this compares the shaders
      // with the CPU formula at the quad's distance of 15. In linear mode that is 0.5, leaving
      // green at 0.5.
      const float fog = s.FogFactor(15.f);
      ExpectColor(f.Draw().ColorAt(32, 24), {1, 1 - fog, 1}, 0.02f,
                  "mode " + std::to_string(static_cast<int>(mode)) +
                      (shader == ShaderKind::Lit ? " lit" : " unlit"));
    }
  }
}

// Front faces draw, back faces are culled, also under a mirroring scale.
TEST(GlRenderer, BackFacesAreCulled) {
  struct Case {
    Vec3 euler, scale;
    bool visible;
  };
  // An unturned quad faces the camera, and a half turn hides it. A negative scale on one axis
  // reverses the winding of the triangles, so the renderer has to allow for that: the quad
  // mirrored in x must still show, and a half turn combined with a mirrored z brings the front
  // back into view.
  for (const Case& c : {Case{{0, 0, 0}, {1, 1, 1}, true}, Case{{0, 180, 0}, {1, 1, 1}, false},
                        Case{{0, 0, 0}, {-1, 1, 1}, true}, Case{{0, 180, 0}, {1, 1, -1}, true}}) {
    GlFixture f;
    MeshRenderer* r = f.Add(PrimitiveType::Quad, {0, 0, 2}, c.euler, c.scale);
    r->material().shader = ShaderKind::Unlit;
    const Color centre = f.Draw().ColorAt(32, 24);
    // The background is black and the unlit quad is bright, so red above one half means the quad
    // was drawn.
    EXPECT_EQ(centre.r > 0.5f, c.visible)
        << c.euler.y << " scale " << c.scale.x << "," << c.scale.z;
  }
}

// A box over a floor, light from straight above: the floor under the box is darker.
TEST(GlRenderer, LightShadesAndShadows) {
  GlFixture f(64, 48, /*ambient=*/true);
  // Six up and six back with a 45 degree downward pitch aims the camera straight at the origin,
  // the floor point under the box.
  f.camera->sceneObject().transform().SetPosition({0, 6, -6});
  f.camera->sceneObject().transform().SetEulerAngles({45, 0, 0});
  f.Add(PrimitiveType::Plane, {0, 0, 0});
  // The box spans -1 to 1 in x and z, so with light from straight above it shades the origin but
  // not x = 3.5. It does not hide the origin from the camera either: that line of sight passes
  // height 2 at z = -2, in front of the box.
  f.Add(PrimitiveType::Box, {0, 2, 0}, {}, {2, 0.2f, 2});
  SceneObject* sun = f.engine->CreateObject("Sun");
  sun->transform().SetEulerAngles({90, 0, 0});
  Light* light = sun->AddComponent<Light>();
  light->color = Color{1, 1, 1, 1};
  light->shadowStrength = 1.f;
  // The floor point under the box centre, and one well away from it.
  const Vec3 under = f.camera->WorldToScreenPoint({0, 0, 0});
  // Screen points use the same bottom-left origin as Frame, so they can index its pixels directly.
  const Vec3 away = f.camera->WorldToScreenPoint({3.5f, 0, 0});
  Frame frame = f.Draw();
  const float shadowed = frame.ColorAt(int(under.x), int(under.y)).r;
  const float lit = frame.ColorAt(int(away.x), int(away.y)).r;
  EXPECT_GT(lit, 0.9f);
  EXPECT_NEAR(shadowed, 0.2f, 0.05f) << "ambient only";
  // The box is still there, so the floor turning bright again shows that strength alone controls
  // how dark the shadow is.
  light->shadowStrength = 0.f;
  frame = f.Draw();
  EXPECT_GT(frame.ColorAt(int(under.x), int(under.y)).r, 0.9f) << "no shadows at strength 0";
}

// Every quality level draws the whole frame (the 3D picture scaled back up), the same
// scene still shaded and shadowed; coming back to full quality gives the full picture
// again, pixel for pixel.
TEST(GlRenderer, QualityLevelsDrawTheWholeFrameAndFullQualityComesBack) {
  GlFixture f(96, 64, /*ambient=*/true);
  f.camera->sceneObject().transform().SetPosition({0, 6, -6});
  f.camera->sceneObject().transform().SetEulerAngles({45, 0, 0});
  f.Add(PrimitiveType::Plane, {0, 0, 0});
  f.Add(PrimitiveType::Box, {0, 2, 0}, {}, {2, 0.2f, 2});
  SceneObject* sun = f.engine->CreateObject("Sun");
  sun->transform().SetEulerAngles({90, 0, 0});
  Light* light = sun->AddComponent<Light>();
  light->color = Color{1, 1, 1, 1};
  light->shadowStrength = 1.f;
  const Vec3 under = f.camera->WorldToScreenPoint({0, 0, 0});
  const Vec3 away = f.camera->WorldToScreenPoint({3.5f, 0, 0});
  // If the renderer could adapt its level by itself, the levels set in the loop might change
  // before a frame is drawn and the comparisons below would mean nothing.
  EXPECT_FALSE(f.renderer->adaptiveQuality()) << "offscreen pictures stay at full quality";
  // The reference picture, taken at level 0 before the quality is touched.
  const Frame full = f.Draw();
  std::vector<Frame> levels;
  // Starts at 1 because level 0 is the reference above, and runs to the end of the table, so a
  // level added there is tested too.
  for (std::size_t level = 1; level < kQualityLevels.size(); ++level) {
    f.renderer->SetQualityLevel(level);
    EXPECT_EQ(f.renderer->qualityLevel(), level);
    levels.push_back(f.Draw());
    const Frame& frame = levels.back();
    // The output size must not shrink with the quality. These are ASSERTs because the pixel
    // positions used next were worked out for the full size.
    ASSERT_EQ(frame.width, full.width);
    ASSERT_EQ(frame.height, full.height);
    EXPECT_NEAR(frame.ColorAt(int(under.x), int(under.y)).r, 0.2f, 0.06f) << "level " << level;
    EXPECT_GT(frame.ColorAt(int(away.x), int(away.y)).r, 0.9f) << "level " << level;
  }
  // Guards against a quality setting that does nothing: the checks above would pass just as well
  // if each level drew the full picture.
  EXPECT_NE(levels.back().rgba, full.rgba) << "half resolution shows";
  f.renderer->SetQualityLevel(0);
  // Compares each byte with no tolerance, so anything left over from a lower level, such as a
  // smaller buffer still in use, would fail here.
  EXPECT_EQ(f.Draw().rgba, full.rgba);
}

// A camera drawing into a render target; a quad textured with that target shows it.
TEST(GlRenderer, RenderTargetFeedsATexture) {
  GlFixture f;
  auto target = MakeRenderTarget(32, 32, "rt");
  SceneObject* other = f.engine->CreateObject("TargetCamera");
  // Placed 100 units up, away from the quad, so its picture is just its own background colour.
  other->transform().SetPosition({0, 100, 0});
  auto* rtCamera = other->AddComponent<Camera>();
  rtCamera->clearFlags = CameraClearFlags::SolidColor;
  rtCamera->backgroundColor = Color{0, 0.8f, 0.2f, 1};
  rtCamera->targetTexture = target;
  rtCamera->depth = 10.f;  // still drawn before the screen camera
  MeshRenderer* screen = f.Add(PrimitiveType::Quad, {0, 0, 2}, {}, {1, 1, 1});
  screen->material().shader = ShaderKind::Unlit;
  // The camera draws into the same object the quad samples, so no copy step is needed between
  // them.
  screen->material().SetTexture(target);
  const Frame frame = f.Draw();
  ExpectColor(frame.ColorAt(32, 24), {0, 0.8f, 0.2f}, 0.02f, "target's picture on the quad");
  // Shows that the target camera cleared its own target and not the screen: the corner keeps the
  // main camera's black.
  ExpectColor(frame.ColorAt(1, 1), {0, 0, 0}, 0.02f, "screen background untouched");
  EXPECT_EQ(f.renderer->lastFrameStats().cameras, 2);
}

TEST(GlRenderer, ScreenshotWritesTheLastFrameTopRowFirst) {
  GlFixture f;
  // The band spans y from 0.5 to 2.5, entirely above the view's centre, so a picture saved upside
  // down would fail the checks on rows.
  MeshRenderer* top = f.Add(PrimitiveType::Quad, {0, 1.5f, 3}, {}, {10, 2, 1});
  top->material().shader = ShaderKind::Unlit;
  top->material().SetColor({0, 0, 1, 1});
  const Frame frame = f.Draw();
  const auto file = f.root / "shot.png";
  ASSERT_TRUE(f.renderer->Screenshot(file.string()));
  int w = 0, h = 0, n = 0;
  // Turns stb's flip off for this thread, so row 0 of the loaded data is the first row in the
  // file.
  stbi_set_flip_vertically_on_load_thread(0);
  stbi_uc* png = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(png);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  // Row 2 from the top, column 32, blue channel: byte (2 * 64 + 32) * 4 + 2 = 642.
  EXPECT_GT(png[(2 * 64 + 32) * 4 + 2], 200) << "blue band near the top row of the file";
  EXPECT_LT(png[((47 - 2) * 64 + 32) * 4 + 2], 50) << "black near the bottom";
  // Row 45 counted from the bottom is row 47 - 45 = 2 counted from the top, so this is the same
  // row the file check read.
  EXPECT_GT(frame.ColorAt(32, 45).b, 0.8f) << "and near the top of the frame (rows bottom-up)";
  stbi_image_free(png);
  // A path in a directory that does not exist must be reported as false rather than pass as a
  // written file.
  EXPECT_FALSE(f.renderer->Screenshot((f.root / "no/such/dir/x.png").string()));
}

// The window system pumps SDL's queue once a frame: keys reach the input model,
// F11 toggles fullscreen and a quit event asks the engine to quit.
TEST(GlRenderer, WindowPumpsSdlEvents) {
  GlFixture f;
  Window* window = f.engine->GetSystem<Window>();
  ASSERT_NE(window, nullptr) << "SDL's offscreen driver has a window too";
  // A failed ASSERT in here leaves the lambda, not the test. The event starts zeroed, so fields
  // not set below hold 0.
  auto push = [](Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  push(SDL_KEYDOWN, SDLK_d);
  push(SDL_KEYDOWN, SDLK_F11);
  // Pushed events just wait in SDL's queue; it takes a frame for the window to read them, hence
  // the run before the checks.
  RunFrames(*f.engine, 1);
  EXPECT_TRUE(f.engine->input().GetKeyDown("d"));
  // The d key also drives the Horizontal axis, in the positive direction.
  EXPECT_EQ(f.engine->input().GetAxisRaw("Horizontal"), 1.f);
  EXPECT_TRUE(window->fullscreen());
  // Checked before the quit event is pushed, so the later true can be put down to that event and
  // not to the keys.
  EXPECT_FALSE(f.engine->quitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  RunFrames(*f.engine, 1);
  EXPECT_TRUE(f.engine->quitRequested());
}

TEST(GlRenderer, BareEglContextDrawsTheSame) {
  // Has to be set before the fixture is built, because its constructor installs the renderer. It
  // is unset straight afterwards so that later tests in this process do not inherit it.
  setenv("RAMPLINE_OFFSCREEN", "egl", 1);
  GlFixture f;
  unsetenv("RAMPLINE_OFFSCREEN");
  // Confirms that EGL is really in use. If set-up had quietly gone another way, the pixel checks
  // below could still pass.
  EXPECT_NE(f.renderer->description().find("EGL"), std::string::npos) << f.renderer->description();
  EXPECT_EQ(f.renderer->mode(), RendererMode::Offscreen);
  MeshRenderer* r = f.Add(PrimitiveType::Sphere, {0, 0, 3});
  r->material().shader = ShaderKind::Unlit;
  r->material().SetColor({1, 0.5f, 0, 1});
  const Frame frame = f.Draw();
  ExpectColor(frame.ColorAt(32, 24), {1, 0.5f, 0}, 0.02f, "sphere");
  ExpectColor(frame.ColorAt(1, 1), {0, 0, 0}, 0.02f, "background");
}

// The demo scene, drawn small, against the stored picture. llvmpipe may round a
// little differently between versions: small per-pixel differences are allowed,
// and a few pixels (edges, text) may differ more.
TEST(GlRenderer, DemoSceneMatchesTheStoredPicture) {
  auto engine = MakeEngine(RAMPLINE_CONTENT_DIR);
  Renderer* renderer = InstallRenderer(*engine, RendererMode::Offscreen, 320, 180);
#ifdef RAMPLINE_RENDER_DRAWS_UI
  ui::InstallUi(*engine);
#endif
  ASSERT_TRUE(engine->LoadSceneNow("Demo"));
  // Thirty frames let the scene get going, so that particles are in the picture by the time it is
  // read.
  RunFrames(*engine, 30);
  const Frame frame = Grab(*renderer);
  EXPECT_GT(renderer->lastFrameStats().particlesDrawn, 0);
  const std::string actual = std::string(RAMPLINE_BINARY_DIR) + "/render_demo_actual.png";
  // Written before any comparison, so a failing run leaves its picture in the build directory to
  // look at beside the stored one.
  ASSERT_TRUE(WritePng(actual, frame.width, frame.height, frame.rgba));

  const std::string golden =
      std::string(RAMPLINE_SOURCE_DIR) + "/tests/engine/render/golden/demo_320x180.png";
  // The value must be exactly "1". The test then carries on and compares the frame with the file
  // it has just written.
  if (const char* update = std::getenv("RAMPLINE_UPDATE_GOLDEN");
      update && std::string(update) == "1") {
    ASSERT_TRUE(WritePng(golden, frame.width, frame.height, frame.rgba));
  }
  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load_thread(1);  // to our rows, bottom-up
  stbi_uc* expected = stbi_load(golden.c_str(), &w, &h, &n, 4);
  // Puts the thread's flip setting back so that later loads are not turned upside down.
  stbi_set_flip_vertically_on_load_thread(0);
  ASSERT_TRUE(expected) << "no stored picture at " << golden
                        << " (set RAMPLINE_UPDATE_GOLDEN=1 to make it)";
  // The loop below indexes both pictures by the frame's size, so a stored picture of another size
  // must end the test here.
  ASSERT_EQ(w, frame.width);
  ASSERT_EQ(h, frame.height);
  // At 320 by 180 there are 230400 channel values. The mean difference must stay under 1.5, and
  // fewer than 230400 / 200 = 1152 values may be off by more than 24. The first limit catches a
  // slight change over the whole picture, the second a strong change in a small part.
  int far = 0;
  double total = 0;
  for (size_t i = 0; i < frame.rgba.size(); ++i) {
    const int d = std::abs(int(frame.rgba[i]) - int(expected[i]));
    total += d;
    if (d > 24) ++far;
  }
  stbi_image_free(expected);
  EXPECT_LT(total / static_cast<double>(frame.rgba.size()), 1.5)
      << "mean difference; see " << actual;
  EXPECT_LT(far, static_cast<int>(frame.rgba.size() / 200)) << "channels far off; see " << actual;
}

// Headless: the same scene runs and keeps its state with no GL at all.
TEST(NullRenderer, RunsTheDemoSceneWithoutGl) {
  auto engine = MakeEngine(RAMPLINE_CONTENT_DIR);
  Renderer* renderer = InstallRenderer(*engine, RendererMode::Null, 1280, 720);
  EXPECT_EQ(renderer->mode(), RendererMode::Null);
  EXPECT_EQ(engine->GetSystem<Window>(), nullptr) << "no window system headless";
  ASSERT_TRUE(engine->LoadSceneNow("Demo"));
  RunFrames(*engine, 30);
  // The null renderer still counts what it would draw, so these figures show that cameras, meshes
  // and particles are processed without a GL context.
  const FrameStats& stats = renderer->lastFrameStats();
  EXPECT_EQ(stats.cameras, 2);
  EXPECT_EQ(stats.meshesDrawn, 2 * 9) << "nine mesh renderers seen by two cameras";
  EXPECT_GT(stats.particlesDrawn, 0);
  EXPECT_TRUE(renderer->settings().fog) << "scene settings read headless too";
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  // No pixels exist in this mode, so reading a frame and saving a screenshot must both report
  // failure.
  EXPECT_FALSE(renderer->ReadFrame(w, h, px));
  EXPECT_FALSE(renderer->Screenshot("/tmp/never.png"));
}

}  // namespace
}  // namespace rampline::engine::render
