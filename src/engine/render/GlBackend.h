#pragma once
// The OpenGL 3.3 core backend. Each frame: the shadow map of the light (casters
// inside its volume), then every camera (render-target cameras first) into its
// target or the frame buffer: clear, the opaque meshes it can see front to back,
// the sky behind them at the far plane, transparent meshes back to front, particles; then
// the UI's draw list over the whole frame; then the frame goes to the window.
// GPU copies of meshes and textures are made on first use and dropped when their
// asset is gone.
#include <epoxy/gl.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"
#include "engine/render/Frustum.h"
#include "engine/render/GlSurface.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderBackend.h"

namespace rampline::engine::render {

class Camera;
struct DrawItem;
struct FrameScene;
class Material;
struct Particle;

class GlBackend final : public RenderBackend {
 public:
  // Throws std::runtime_error when a shader does not build.
  explicit GlBackend(std::shared_ptr<GlSurface> surface);
  ~GlBackend() override;

  void DrawFrame(Engine& engine, const RenderSettings& settings) override;
  bool ReadFrame(int& width, int& height, std::vector<uint8_t>& rgba) override;
  void WaitIdle() override;
  void Release() override;
  std::string description() const override { return description_; }

 private:
  struct Program {
    GLuint id = 0;
    bool failed = false;  // did not build: its draws are left out
    std::map<std::string, GLint, std::less<>> uniforms;
    // Mesh programs: the camera pass whose shared values it holds, and the material
    // whose values it holds within that pass.
    uint64_t pass = 0;
    const Material* material = nullptr;
    GLint U(const char* name);
  };
  // What a mesh program's fragments compute (the defines of GlShaders.h).
  struct MeshVariant {
    int fogMode;  // 0 none, 1 linear, 2 exponential, 3 exponential squared
    bool lit;
    bool shadows;
    bool textured;
  };
  // What every mesh program shares within one camera's pass.
  struct CameraPass {
    uint64_t id = 0;
    const RenderSettings* settings = nullptr;
    Mat4 viewProj{1.f};
    Mat4 lightViewProj{1.f};
    Vec3 eye{0.f};
    Vec3 lightDirection{0.f, -1.f, 0.f};
    Vec3 lightColor{0.f};
    float shadowStrength = 0.f;
    int fogMode = 0;
  };
  struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ebo = 0;
    LocalBounds bounds;  // of the uploaded vertices, for culling
  };
  // What the mesh program was last given, so that draws in a row with the same
  // material, texture or winding send none of it again.
  struct MeshState {
    Program* program = nullptr;
    GLuint texture = ~GLuint{0};
    GLuint vao = ~GLuint{0};
    GLenum frontFace = 0;
  };
  struct GpuTexture {
    std::weak_ptr<const Texture> source;
    GLuint id = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
  };
  struct Target {
    std::weak_ptr<const Texture> source;
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };

  void BuildPrograms();
  Program MakeProgram(const char* vertex, const char* fragment, bool fog,
                      const std::string& defines = {});
  // The program in `slot`, built on first use; null (logged once) when it does not build.
  Program* Variant(Program& slot, const char* vertex, const char* fragment, bool fog,
                   const std::string& defines);
  Program* MeshProgram(const MeshVariant& variant);
  Program* SkyProgram(bool panorama);
  Program* ParticleProgram(int fogMode);
  void UseMeshProgram(Program& p);
  static int FogModeOf(const RenderSettings& settings);
  GpuMesh& MeshFor(const MeshPtr& mesh);
  GLuint TextureFor(const std::shared_ptr<const Texture>& texture);
  Target& TargetFor(const std::shared_ptr<const Texture>& texture);
  void EnsureFrame(int width, int height);
  void ResizeTarget(Target& t, int width, int height);
  void DrawShadowMap(const FrameScene& frame, const Mat4& lightViewProj);
  void DrawCamera(Camera& camera, const FrameScene& frame, const RenderSettings& settings,
                  const Mat4& lightViewProj, bool shadows);
  void DrawSky(const Mat4& viewProj, const Vec3& eye, const RenderSettings& settings);
  void DrawMesh(const DrawItem& item, size_t sub, bool receivesShadows);
  void DrawParticles(const FrameScene& frame, const Mat4& view, const Mat4& viewProj,
                     const RenderSettings& settings, const Vec3& eye);
  void DrawUi(Engine& engine, int width, int height);
  void SetFogUniforms(Program& p, const RenderSettings& settings, const Vec3& eye);
  void SweepCaches();

  std::shared_ptr<GlSurface> surface_;
  std::string description_;
  bool released_ = false;
  Program shadow_, ui_;
  // By fog mode, lit, shadows, textured; the second half with one shadow look-up.
  std::array<Program, 64> meshPrograms_;
  std::array<Program, 2> skyPrograms_;    // gradient, panorama
  std::array<Program, 4> particlePrograms_;  // by fog mode
  GLuint emptyVao_ = 0;
  GLuint white_ = 0, dot_ = 0;
  GLuint shadowFbo_ = 0, shadowMap_ = 0;
  GLuint particleVao_ = 0, particleVbo_ = 0, particleEbo_ = 0;
  GLuint uiVao_ = 0, uiVbo_ = 0, uiEbo_ = 0;
  // UI pictures are atlases: sampled clamped, so a sprite at an edge does not pick up
  // the opposite edge (meshes keep their textures' repeat).
  GLuint uiLinearSampler_ = 0, uiNearestSampler_ = 0;
  Target frame_;
  // The 3D picture below full resolution (RenderQuality), scaled up into frame_.
  Target scaled_;
  Target* sceneTarget_ = &frame_;  // where this frame's cameras draw
  std::map<uint64_t, GpuMesh> meshes_;
  std::map<uint64_t, GpuTexture> textures_;
  std::map<uint64_t, Target> targets_;
  uint64_t frameCounter_ = 0;
  std::vector<float> scratch_;
  std::vector<uint32_t> scratchIndices_;
  std::vector<std::pair<float, const Particle*>> order_;
  struct PendingDraw {
    const DrawItem* item;
    size_t sub;
    float distance;
    bool receivesShadows;
  };
  std::vector<PendingDraw> opaque_, transparent_;
  MeshState meshState_;
  CameraPass pass_;
  std::vector<float> uiVertices_;  // what the UI buffers hold
  std::vector<uint32_t> uiIndices_;
};

}  // namespace rampline::engine::render
