// Content files: render components, materials (files and inline), scene render
// settings, textures and glTF meshes; bad values fail with file and JSON path.
#include <gtest/gtest.h>

#include "engine/EngineLog.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureLoader.h"
#include "render_test_support.h"
#include "support/UniqueTempDir.h"

namespace rampline::engine::render {
namespace {

using testing::MakeEngine;
using testing::RunFrames;
using testing::ScratchDir;
using testing::WriteFile;

// Collects error lines while alive.
struct ErrorLines {
  // Subscribing in the constructor body, after lines has been constructed, gives the callback a
  // live vector to append to. The callback captures this, so the object must stay where it was
  // built for as long as the subscription lasts.
  ErrorLines() {
    token = EngineLog::Subscribe([this](const LogEntry& e) {
      if (e.level == LogLevel::Error) lines.push_back(e.message);
    });
  }
  // The destructor body runs before the members are destroyed, so the subscription ends while
  // lines still exists.
  ~ErrorLines() { EngineLog::Unsubscribe(token); }
  // Joins the lines with newlines, so a test can search for a phrase whichever line holds it, or
  // print everything on failure. With no errors it gives an empty string.
  std::string all() const {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
  }
  int token;
  std::vector<std::string> lines;
};

// A and B name the same material path so the test can check that they share one asset. C puts an
// inline material in slot 0 and that same path in slot 1, which covers both forms in one list. The
// paths leave out the .json that the file on disk has.
constexpr const char* kScene = R"({
  "settings": {"skybox": {"topColor": [0, 0, 1], "horizonColor": [1, 1, 1], "bottomColor": [0, 1, 0]},
               "fog": true, "fogMode": "Exponential", "fogDensity": 0.02, "fogColor": "#102030",
               "ambientLight": [0.1, 0.2, 0.3]},
  "objects": [
    {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 40, "clearFlags": "SolidColor",
                                    "backgroundColor": "#FF0000", "depth": 2, "targetTexture": "textures/rt.json"}]},
    {"name": "Sun", "rotation": [90, 0, 0],
     "components": [{"type": "Light", "intensity": 2, "shadowStrength": 0.25, "color": [1, 0.5, 0]}]},
    {"name": "A", "components": [{"type": "MeshFilter", "primitive": "Wedge"},
                                 {"type": "MeshRenderer", "material": "materials/Red"}]},
    {"name": "B", "components": [{"type": "MeshFilter", "primitive": "Box"},
                                 {"type": "MeshRenderer", "material": "materials/Red"}]},
    {"name": "C", "components": [{"type": "MeshFilter", "mesh": "meshes/tri.gltf"},
                                 {"type": "MeshRenderer",
                                  "materials": [{"shader": "Unlit", "color": "#00FF00", "emissionColor": [0, 0, 1]},
                                                "materials/Red"]}]},
    {"name": "Fx", "components": [{"type": "ParticleSystem", "playOnAwake": false, "rateOverTime": 3,
                                   "startColor": [1, 1, 0, 1], "simulationSpace": "Local", "maxParticles": 7,
                                   "material": {"shader": "Particle", "mainTexture": "textures/dot.png"}}]}
  ]
})";

// One triangle in glTF's right-handed axes: (1,0,0) there is (-1,0,0) here.
constexpr const char* kTriangleGltf = R"({
  "asset": {"version": "2.0"},
  "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,AACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAAAA"}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                 "min": [0, 0, 0], "max": [1, 1, 0]}],
  "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.25, 1, 1]}}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
  "nodes": [{"mesh": 0, "translation": [0, 0, 2]}],
  "scenes": [{"nodes": [0]}], "scene": 0
})";

// A 2x1 PNG: left pixel red, right pixel blue (as stored: top row first).
std::string TwoPixelPng() {
  // Four bytes per pixel, so a 2x1 picture needs exactly 8.
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 255};
  const rampline::testing::UniqueTempDir dir("rampline-two-pixels");
  const auto file = dir.path() / "two_pixels.png";
  EXPECT_TRUE(WritePng(file.string(), 2, 1, rgba));
  std::ifstream in(file, std::ios::binary);
  // The bytes are copied into the returned string before dir goes out of scope, so the caller
  // doesn't depend on the temporary file.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ContentFixture {
  // Writes every asset that kScene refers to before the engine is made, then installs the Null
  // renderer, so these tests check loaded state without drawing. Tests may add further scene files
  // afterwards, as long as they do so before loading them.
  ContentFixture() : root(ScratchDir("content")) {
    WriteFile(root / "scenes/Look.json", kScene);
    WriteFile(root / "materials/Red.json",
              R"({"color": "#FF0000", "emissionColor": [0.5, 0, 0], "transparent": false})");
    WriteFile(root / "textures/rt.json", R"({"renderTarget": true, "width": 64, "height": 32})");
    WriteFile(root / "textures/dot.png", TwoPixelPng());
    WriteFile(root / "meshes/tri.gltf", kTriangleGltf);
    engine = MakeEngine(root);
    renderer = InstallRenderer(*engine, RendererMode::Null, 32, 32);
  }
  std::filesystem::path root;
  std::unique_ptr<Engine> engine;
  // Points at the renderer installed in engine; the fixture doesn't own it, so it must not be used
  // after engine is gone.
  Renderer* renderer;
};

TEST(RenderContent, SceneFileSetsEveryComponentAndTheSettings) {
  ContentFixture f;
  // Declared after the fixture, so it ignores anything logged during setup and unsubscribes before
  // the engine is destroyed.
  ErrorLines errors;
  ASSERT_TRUE(f.engine->LoadSceneNow("Look")) << errors.all();
  Engine& e = *f.engine;

  auto* cam = e.FindObject("Cam")->GetComponent<Camera>();
  EXPECT_EQ(cam->fieldOfView, 40.f);
  EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
  // A six-digit colour carries no alpha, which is expected to come out as 1.
  EXPECT_EQ(cam->backgroundColor, (Color{1, 0, 0, 1}));
  EXPECT_EQ(cam->depth, 2.f);
  ASSERT_TRUE(cam->targetTexture);
  EXPECT_TRUE(cam->targetTexture->isRenderTarget);
  EXPECT_EQ(cam->targetTexture->width, 64);
  EXPECT_EQ(cam->targetTexture->height, 32);

  auto* sun = e.FindObject("Sun")->GetComponent<Light>();
  EXPECT_EQ(sun->intensity, 2.f);
  EXPECT_EQ(sun->shadowStrength, 0.25f);
  // Forward is +Z without rotation, and a pitch of 90 degrees turns it to -Y.
  EXPECT_NEAR(sun->direction().y, -1.f, 1e-5f) << "pitched 90 degrees: shines straight down";

  auto* a = e.FindObject("A")->GetComponent<MeshRenderer>();
  auto* b = e.FindObject("B")->GetComponent<MeshRenderer>();
  // Compares mesh handles, not geometry: naming a primitive must give the shared built-in mesh and
  // not a fresh one.
  EXPECT_EQ(e.FindObject("A")->GetComponent<MeshFilter>()->sharedMesh(),
            PrimitiveMesh(PrimitiveType::Wedge));
  ASSERT_TRUE(a->sharedMaterial());
  // This has to come before the call to material() below, which replaces A's shared material with
  // a copy.
  EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial()) << "one material asset, loaded once";
  EXPECT_EQ(a->sharedMaterial()->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(a->sharedMaterial()->emissionColor.r, 0.5f);

  // material() gives A its own copy: B keeps the asset's values.
  a->material().SetEmissionColor({0, 1, 0, 1});
  EXPECT_NE(a->sharedMaterial(), b->sharedMaterial());
  // Red.json has green emission 0 and A has just been given 1, so a write that leaked into the
  // asset would show up here.
  EXPECT_EQ(b->sharedMaterial()->emissionColor.g, 0.f);

  auto* c = e.FindObject("C")->GetComponent<MeshRenderer>();
  ASSERT_EQ(c->materials.size(), 2u);
  EXPECT_EQ(c->materials[0]->shader, ShaderKind::Unlit);
  EXPECT_EQ(c->materials[0]->emissionColor.b, 1.f);
  // B still holds the original asset at this point, because A alone has been copied, so B can
  // stand for the asset in this comparison and the ones after it.
  EXPECT_EQ(c->materials[1], b->sharedMaterial()) << "path entries share the asset";
  // Slot 1's own copy leaves the asset (still on B) alone; asking again gives the same copy.
  c->material(1).SetEmissionColor({0, 0, 0.25f, 1});
  // The earlier call has already put the copy in slot 1. A second copy here would have a different
  // address and lose the emission just set.
  EXPECT_EQ(&c->material(1), c->materials[1].get());
  EXPECT_EQ(c->materials[1]->emissionColor.b, 0.25f);
  EXPECT_EQ(b->sharedMaterial()->emissionColor.b, 0.f);

  auto* fx = e.FindObject("Fx")->GetComponent<ParticleSystem>();
  EXPECT_FALSE(fx->isPlaying());
  EXPECT_EQ(fx->maxParticles, 7);
  EXPECT_EQ(fx->simulationSpace, ParticleSpace::Local);
  ASSERT_TRUE(fx->material && fx->material->mainTexture);
  EXPECT_EQ(fx->material->mainTexture->width, 2);
  // Rows bottom-up: the single row's left pixel is red.
  EXPECT_EQ(fx->material->mainTexture->rgba[0], 255);
  // Byte 6 is the blue channel of the second pixel: 1 * 4 + 2.
  EXPECT_EQ(fx->material->mainTexture->rgba[6], 255) << "right pixel blue";

  const RenderSettings& s = f.renderer->settings();
  EXPECT_TRUE(s.fog);
  EXPECT_EQ(s.fogMode, FogMode::Exponential);
  EXPECT_EQ(s.fogDensity, 0.02f);
  // The green pair of #102030 is 0x20, which is 32 / 255, or about 0.125.
  EXPECT_NEAR(s.fogColor.g, 0x20 / 255.f, 1e-5f);
  EXPECT_EQ(s.ambientLight.b, 0.3f);
  ASSERT_TRUE(s.skybox);
  EXPECT_EQ(s.skybox->bottomColor, (Color{0, 1, 0, 1}));
  // A true result from the load isn't enough, since a bad settings value is logged while the scene
  // still loads. An empty log shows that every value in kScene was accepted.
  EXPECT_TRUE(errors.lines.empty()) << errors.all();
}

TEST(RenderContent, GltfMeshIsMirroredIntoOurAxesWithItsMaterial) {
  ContentFixture f;
  auto mesh = f.engine->assets().Load<Mesh>("meshes/tri.gltf");
  ASSERT_EQ(mesh->vertices.size(), 3u);
  ASSERT_EQ(mesh->subMeshes.size(), 1u);
  // The file's x runs from 0 to 1; negating it gives -1 to 0, so the bounds show the mirroring
  // directly.
  EXPECT_NEAR(mesh->boundsMin().x, -1.f, 1e-6f);
  EXPECT_NEAR(mesh->boundsMax().x, 0.f, 1e-6f);
  // The accessor's z range is 0 to 0, so the 2 can come from the node's translation alone.
  EXPECT_NEAR(mesh->boundsMin().z, 2.f, 1e-6f) << "node translation applied";
  // glTF's counter-clockwise front (facing +Z there) must face the same way here.
  const Vec3 a = mesh->vertices[mesh->indices[0]].position,
             b = mesh->vertices[mesh->indices[1]].position,
             c = mesh->vertices[mesh->indices[2]].position;
  // Negating x on its own would reverse the winding and turn this cross product towards -Z. The
  // importer must therefore also reverse the index order for the triangle to keep facing +Z.
  EXPECT_GT(glm::dot(glm::cross(b - a, c - a), Vec3(0, 0, 1)), 0.f);
  EXPECT_GT(mesh->vertices[0].normal.z, 0.9f) << "flat normals computed when the file has none";
  ASSERT_EQ(mesh->defaultMaterials.size(), 1u);
  EXPECT_EQ(mesh->defaultMaterials[0]->color, (Color{0.5f, 0.25f, 1.f, 1.f}));
}

TEST(RenderContent, BadValuesFailWithFileAndPath) {
  struct Case {
    const char* name;
    // An empty extraFile means the case needs no extra asset, and nothing is written for it.
    std::string extraFile, extraText;  // an asset the scene refers to
    std::string components;
    // A piece of text that must appear somewhere in the logged errors, so the rest of the wording
    // can change freely.
    std::string expected;
  };
  // Each case breaks one thing and leaves the rest valid, so the expected text points to a single
  // cause. For example, width 100000 lies outside 1..8192, and POSITION 5 refers to an accessor in
  // a file that has none.
  const std::vector<Case> cases = {
      {"unknown primitive", "", "", R"([{"type": "MeshFilter", "primitive": "Teapot"}])",
       "unknown value 'Teapot'"},
      {"unknown material field", "", "", R"([{"type": "MeshRenderer", "material": {"shine": 1}}])",
       "unknown material field 'shine'"},
      {"missing material file", "", "",
       R"([{"type": "MeshRenderer", "material": "materials/Nope"}])", "materials/Nope"},
      {"render target too big", "textures/big.json", R"({"renderTarget": true, "width": 100000})",
       R"([{"type": "Camera", "targetTexture": "textures/big.json"}])", "1..8192"},
      {"not a picture", "textures/junk.png", "not a png",
       R"([{"type": "MeshRenderer", "material": {"mainTexture": "textures/junk.png"}}])",
       "cannot decode"},
      {"broken gltf", "meshes/bad.gltf",
       R"({"asset": {"version": "2.0"}, "meshes": [{"primitives": [{"attributes": {"POSITION": 5}}]}]})",
       R"([{"type": "MeshFilter", "mesh": "meshes/bad.gltf"}])", "meshes/bad.gltf"},
      {"mesh not gltf", "", "", R"([{"type": "MeshFilter", "mesh": "meshes/car.obj"}])", "glTF"},
  };
  for (const Case& c : cases) {
    // A new engine and content root for each case keeps assets and files from one case out of the
    // next.
    ContentFixture f;
    if (!c.extraFile.empty()) WriteFile(f.root / c.extraFile, c.extraText);
    WriteFile(f.root / "scenes/Bad.json",
              R"({"objects": [{"name": "X", "components": )" + c.components + "}]}");
    ErrorLines errors;
    EXPECT_FALSE(f.engine->LoadSceneNow("Bad")) << c.name;
    // Ends the whole test on failure, so later cases don't run; the EXPECT checks let them
    // continue.
    ASSERT_FALSE(errors.lines.empty()) << c.name;
    // The scene file must be named even when the fault lies in an asset it refers to. The search
    // covers all the lines, as the scene and the cause need not share one.
    EXPECT_NE(errors.all().find("scenes/Bad.json"), std::string::npos)
        << c.name << ": " << errors.all();
    EXPECT_NE(errors.all().find(c.expected), std::string::npos) << c.name << ": " << errors.all();
  }
}

// A bad settings value is one error line; the scene still loads with default settings.
TEST(RenderContent, BadSceneSettingsAreLoggedAndDefaulted) {
  ContentFixture f;
  WriteFile(f.root / "scenes/Odd.json", R"({"settings": {"fog": "yes"}, "objects": []})");
  ErrorLines errors;
  ASSERT_TRUE(f.engine->LoadSceneNow("Odd"));
  // Must be fatal, because lines[0] is read next and doesn't exist when nothing was logged.
  ASSERT_EQ(errors.lines.size(), 1u) << errors.all();
  EXPECT_NE(errors.lines[0].find("settings.fog"), std::string::npos) << errors.all();
  EXPECT_FALSE(f.renderer->settings().fog);
}

// Settings belong to the scene: the next scene without fog has none.
TEST(RenderContent, SettingsResetOnTheNextScene) {
  ContentFixture f;
  WriteFile(f.root / "scenes/Plain.json", R"({"objects": []})");
  ASSERT_TRUE(f.engine->LoadSceneNow("Look"));
  EXPECT_TRUE(f.renderer->settings().fog);
  // Unlike LoadSceneNow, this call is followed by a frame before the result is checked, so the
  // test covers a scene change made while the engine runs.
  f.engine->LoadScene("Plain");
  RunFrames(*f.engine, 1);
  EXPECT_FALSE(f.renderer->settings().fog);
  EXPECT_FALSE(f.renderer->settings().skybox);
}

}  // namespace
}  // namespace rampline::engine::render
