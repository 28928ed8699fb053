/*
 * Draws a whole frame with OpenGL 3.3: the shadow map, then for each camera its opaque meshes,
 * sky, transparent meshes and particles, then the UI over everything. The picture is built in an
 * offscreen frame, which is copied to the window if the surface has one and can be read back by
 * ReadFrame. Meshes, textures and render targets are uploaded when first needed, cached by asset
 * id and dropped some time after their asset is gone. The draw methods lean on GL state left by
 * the steps before them, so they rely on DrawFrame's order and on the surface's context being
 * current.
 */
#include "engine/render/GlBackend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameScene.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#ifdef RAMPLINE_RENDER_DRAWS_UI
#include "engine/ui/UiDrawList.h"
#endif

namespace rampline::engine::render {

namespace {

// Side of the square depth map in texels. The map spans twice kShadowHalfExtent, so a texel covers
// 60 / 1024, about 0.06 m; raising the extent alone makes shadows coarser.
constexpr int kShadowMapSize = 1024;
constexpr float kShadowHalfExtent = 30.f;  // metres around the point the main camera looks at
// GLSL accepts nothing but comments and white space before #version, so this text has to open each
// source; the variant defines follow it.
constexpr const char* kHeader = "#version 330 core\nprecision highp float;\nprecision highp int;\n";

// The caller owns the returned shader. On failure the shader is deleted before the throw, and the
// exception carries the driver's log, cut to fit the buffer.
GLuint Compile(GLenum stage, const std::string& source) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    glDeleteShader(shader);
    throw std::runtime_error(std::string("shader does not compile: ") + log);
  }
  return shader;
}

// Leaves the new texture bound on the active unit. Mipmaps are made only for linear textures with
// pixels; with null pixels the minifying filter must stay GL_LINEAR, because a mipmap filter on a
// texture with a single level makes it incomplete and it would not sample properly.
GLuint MakeTexture(int width, int height, const uint8_t* rgba, bool linear, bool repeat) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (linear && rgba) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  linear ? (rgba ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR) : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  return id;
}

void SetMat4(GLint loc, const Mat4& m) { glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m)); }
void SetColor3(GLint loc, const Color& c, float scale = 1.f) {
  glUniform3f(loc, c.r * scale, c.g * scale, c.b * scale);
}
void SetColor4(GLint loc, const Color& c) { glUniform4f(loc, c.r, c.g, c.b, c.a); }

// The first camera that draws to the frame itself. If all of them draw into textures the first one
// stands in, and the result is null only when there are no cameras.
Camera* MainCamera(const FrameScene& frame) {
  for (Camera* c : frame.cameras) {
    if (!c->targetTexture) return c;
  }
  return frame.cameras.empty() ? nullptr : frame.cameras.front();
}

}  // namespace

// Looks a location up once per program and remembers it, including the -1 for a uniform the
// variant doesn't have. GL ignores writes to location -1, so callers set uniforms without asking
// which variant they hold.
GLint GlBackend::Program::U(const char* name) {
  if (auto it = uniforms.find(name); it != uniforms.end()) return it->second;
  const GLint loc = glGetUniformLocation(id, name);
  uniforms.emplace(name, loc);
  return loc;
}

// Makes the context current before the first GL call, then builds the programs and the resources
// that live as long as the backend. Anything created here has to be deleted in Release as well.
GlBackend::GlBackend(std::shared_ptr<GlSurface> surface) : surface_(std::move(surface)) {
  surface_->MakeCurrent();
  description_ = surface_->description();
  BuildPrograms();
  // A core profile refuses to draw without a bound vertex array, even when no attributes are read.
  // DrawSky binds this one.
  glGenVertexArrays(1, &emptyVao_);

  const uint8_t white[4] = {255, 255, 255, 255};
  white_ = MakeTexture(1, 1, white, false, true);
  // A soft round dot for particles without a texture.
  constexpr int kDot = 32;
  std::vector<uint8_t> dot(kDot * kDot * 4, 255);
  for (int y = 0; y < kDot; ++y) {
    for (int x = 0; x < kDot; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / kDot * 2.f - 1.f;
      const float dy = (static_cast<float>(y) + 0.5f) / kDot * 2.f - 1.f;
      // Opacity falls from the centre to zero at the inscribed circle, and squaring it softens the
      // edge. The texel at (15, 15) lies about 0.044 from the centre, so a is about 0.956 and the
      // stored alpha 232; a corner lies beyond 1 and is clamped to 0.
      const float a = std::clamp(1.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
      dot[static_cast<size_t>((y * kDot + x) * 4 + 3)] = static_cast<uint8_t>(a * a * 255.f);
    }
  }
  dot_ = MakeTexture(kDot, kDot, dot.data(), true, false);

  glGenTextures(1, &shadowMap_);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With compare mode on, a lookup returns the result of "reference <= stored depth" rather than
  // the depth. Linear filtering then blends the neighbouring results, which softens shadow edges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
  const GLenum none = GL_NONE;
  // The framebuffer has only a depth attachment, so colour output and reading are turned off;
  // otherwise it could count as incomplete.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // Streamed geometry: particles (position, uv, colour) and UI (position, uv, colour).
  auto streamed = [](GLuint& vao, GLuint& vbo, GLuint& ebo, int positionSize) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    // Position, two uv floats and four colour floats, interleaved. Particles have 3 + 2 + 4 = 9
    // floats (36 bytes, colour at byte 20), the UI 2 + 2 + 4 = 8 (32 bytes, colour at byte 16).
    // The code that fills scratch_ must write the same layout.
    const GLsizei stride = static_cast<GLsizei>((positionSize + 2 + 4) * sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, positionSize, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(
        1, 2, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<const void*>(static_cast<uintptr_t>(positionSize * sizeof(float))));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(
        2, 4, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<const void*>(static_cast<uintptr_t>((positionSize + 2) * sizeof(float))));
    glBindVertexArray(0);
  };
  streamed(particleVao_, particleVbo_, particleEbo_, 3);
  streamed(uiVao_, uiVbo_, uiEbo_, 2);
  for (auto [sampler, filter] :
       {std::pair{&uiLinearSampler_, GL_LINEAR}, std::pair{&uiNearestSampler_, GL_NEAREST}}) {
    glGenSamplers(1, sampler);
    glSamplerParameteri(*sampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(*sampler, GL_TEXTURE_MAG_FILTER, filter);
    glSamplerParameteri(*sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(*sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
}

GlBackend::~GlBackend() { Release(); }

// Puts each source together as version header, defines, optional fog functions, body. The defines
// come before the fog functions so that these can depend on them. Throws if either stage or the
// link fails, after deleting the GL objects made so far.
GlBackend::Program GlBackend::MakeProgram(const char* vertex, const char* fragment, bool fog,
                                          const std::string& defines) {
  const std::string header = kHeader + defines;
  const GLuint vs = Compile(GL_VERTEX_SHADER, header + vertex);
  GLuint fs = 0;
  try {
    fs = Compile(GL_FRAGMENT_SHADER, header + (fog ? shaders::kFogFunctions : "") + fragment);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  Program p;
  p.id = glCreateProgram();
  glAttachShader(p.id, vs);
  glAttachShader(p.id, fs);
  glLinkProgram(p.id);
  // A deleted shader that is still attached is only marked; it goes away together with the
  // program, so nothing else has to keep track of it.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p.id, sizeof(log), nullptr, log);
    glDeleteProgram(p.id);
    throw std::runtime_error(std::string("shader program does not link: ") + log);
  }
  return p;
}

void GlBackend::BuildPrograms() {
  // The variants most frames use are built now, so that a shader that does not
  // build fails here; the others when a draw first needs them.
  for (const bool textured : {false, true}) {
    // Lit and without fog, in all four combinations of shadows and texture. A null result means
    // Variant has already logged the reason, and start-up is stopped here.
    for (const bool shadows : {false, true}) {
      if (!MeshProgram(MeshVariant{0, true, shadows, textured})) {
        throw std::runtime_error("the mesh shader does not build");
      }
    }
  }
  if (!SkyProgram(false) || !ParticleProgram(0)) {
    throw std::runtime_error("the sky or particle shader does not build");
  }
  shadow_ = MakeProgram(shaders::kShadowVertex, shaders::kShadowFragment, false);
  ui_ = MakeProgram(shaders::kUiVertex, shaders::kUiFragment, false);
  glUseProgram(ui_.id);
  glUniform1i(ui_.U("uTexture"), 0);
  glUseProgram(0);
}

// Returns the program in the slot, building it on first use. The slot must belong to exactly these
// sources and defines, because they are not looked at again once it is filled. Null means the
// build failed and the caller has to skip its draw. A fresh build leaves its program bound, so
// callers bind the one they want afterwards.
GlBackend::Program* GlBackend::Variant(Program& slot, const char* vertex, const char* fragment,
                                       bool fog, const std::string& defines) {
  if (slot.id) return &slot;
  if (slot.failed) return nullptr;
  try {
    slot = MakeProgram(vertex, fragment, fog, defines);
  } catch (const std::exception& e) {
    // Its draws are left out; the rest of the frame still draws.
    EngineLog::Error(std::string("renderer: ") + e.what() + " (with " + defines + ")");
    // Remembered so that a broken variant is compiled and logged once, not on each draw that asks
    // for it.
    slot.failed = true;
    return nullptr;
  }
  // Texture units: 0 the surface texture, 1 the shadow map.
  glUseProgram(slot.id);
  // Uniform values belong to the program object, so these settings, which don't change, are sent
  // only at build time.
  glUniform1i(slot.U("uTexture"), 0);
  glUniform1i(slot.U("uShadowMap"), 1);
  glUniform1f(slot.U("uShadowTexel"), 1.f / static_cast<float>(kShadowMapSize));
  return &slot;
}

// Shadows count only for lit surfaces, and the single lookup only with shadows, so requests that
// would give the same shader share one slot. The quality setting is read on each call: changing it
// selects other slots and leaves the built ones in place.
GlBackend::Program* GlBackend::MeshProgram(const MeshVariant& v) {
  const bool shadows = v.lit && v.shadows;
  const bool oneLookup = shadows && quality_.singleShadowLookup;
  // Packs the choices into a slot number: 1 textured, 2 shadows, 4 lit, 8 to 24 the fog mode, 32
  // the single lookup. Fog mode 2, lit, shadowed and textured gives 16 + 4 + 2 + 1 = 23, or 55
  // with the single lookup. The highest is 63, and a fifth fog mode would run into the 32.
  const size_t index = (oneLookup ? 32 : 0) + static_cast<size_t>(v.fogMode) * 8 +
                       (v.lit ? 4 : 0) + (shadows ? 2 : 0) + (v.textured ? 1 : 0);
  const std::string defines = "#define FOG_MODE " + std::to_string(v.fogMode) + "\n#define LIT " +
                              (v.lit ? "1" : "0") + "\n#define SHADOWS " + (shadows ? "1" : "0") +
                              "\n#define SHADOW_LOOKUPS " + (oneLookup ? "1" : "4") +
                              "\n#define TEXTURED " + (v.textured ? "1" : "0") + "\n";
  return Variant(meshPrograms_.at(index), shaders::kMeshVertex, shaders::kMeshFragment, true,
                 defines);
}

GlBackend::Program* GlBackend::SkyProgram(bool panorama) {
  return Variant(skyPrograms_.at(panorama ? 1 : 0), shaders::kSkyVertex, shaders::kSkyFragment,
                 false, panorama ? "#define PANORAMA 1\n" : "#define PANORAMA 0\n");
}

GlBackend::Program* GlBackend::ParticleProgram(int fogMode) {
  return Variant(particlePrograms_.at(static_cast<size_t>(fogMode)), shaders::kParticleVertex,
                 shaders::kParticleFragment, true,
                 "#define FOG_MODE " + std::to_string(fogMode) + "\n");
}

// Runs once, whether called directly or from the destructor. GL ignores deletion of name 0, so
// program slots and targets that were never built need no check.
void GlBackend::Release() {
  if (released_) return;
  released_ = true;
  surface_->MakeCurrent();
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  meshes_.clear();
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
  textures_.clear();
  auto dropTarget = [](Target& t) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
    t = Target{};
  };
  for (auto& [id, t] : targets_) dropTarget(t);
  targets_.clear();
  dropTarget(frame_);
  dropTarget(scaled_);
  for (Program* p : {&shadow_, &ui_}) glDeleteProgram(p->id);
  auto drop = [](auto& programs) {
    for (Program& p : programs) glDeleteProgram(p.id);
  };
  drop(meshPrograms_);
  drop(skyPrograms_);
  drop(particlePrograms_);
  GLuint textures[] = {white_, dot_, shadowMap_};
  glDeleteTextures(3, textures);
  glDeleteFramebuffers(1, &shadowFbo_);
  GLuint vaos[] = {emptyVao_, particleVao_, uiVao_};
  glDeleteVertexArrays(3, vaos);
  GLuint buffers[] = {particleVbo_, particleEbo_, uiVbo_, uiEbo_};
  glDeleteBuffers(4, buffers);
  GLuint samplers[] = {uiLinearSampler_, uiNearestSampler_};
  glDeleteSamplers(2, samplers);
}

// Returns the cached GPU copy, uploading it on first use. An upload ends with no vertex array
// bound, so it must not happen while a caller counts on its own binding. The data is sent once per
// mesh id; later edits to the same mesh are not picked up here.
GlBackend::GpuMesh& GlBackend::MeshFor(const MeshPtr& mesh) {
  auto it = meshes_.find(mesh->id());
  if (it != meshes_.end()) return it->second;
  GpuMesh g;
  g.source = mesh;
  g.bounds = LocalBounds{mesh->boundsMin(), mesh->boundsMax()};
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ebo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
               mesh->vertices.data(), GL_STATIC_DRAW);
  // The element buffer binding is recorded in the bound vertex array, so this has to come after
  // g.vao is bound; drawing then needs only the vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
  glBindVertexArray(0);
  return meshes_.emplace(mesh->id(), g).first->second;
}

// Finds or creates the framebuffer for a render texture and follows its present size. Sizes below
// 1 are raised to 1, since a framebuffer can't be complete without area.
GlBackend::Target& GlBackend::TargetFor(const std::shared_ptr<const Texture>& texture) {
  Target& t = targets_[texture->id()];
  t.source = texture;
  ResizeTarget(t, std::max(texture->width, 1), std::max(texture->height, 1));
  return t;
}

// Does nothing when the size already fits. Otherwise the storage is replaced under the same GL
// names, so a colour texture id handed out earlier stays valid, but the old picture is lost. It
// ends with framebuffer 0 bound, so callers bind their target afterwards.
void GlBackend::ResizeTarget(Target& t, int width, int height) {
  if (t.fbo && t.width == width && t.height == height) return;
  if (!t.fbo) {
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.color);
    glGenRenderbuffers(1, &t.depth);
  }
  t.width = width;
  t.height = height;
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    EngineLog::Error("renderer: render target is incomplete");
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlBackend::EnsureFrame(int width, int height) { ResizeTarget(frame_, width, height); }

// Gives the GL texture to sample, uploading when the asset's version differs from the cached one.
// A missing texture, one without area or one with too few pixels becomes white_, which DrawMesh
// also takes as the sign for the untextured shader. For a render texture it is the colour
// attachment that cameras draw into.
GLuint GlBackend::TextureFor(const std::shared_ptr<const Texture>& texture) {
  if (!texture) return white_;
  if (texture->isRenderTarget) return TargetFor(texture).color;
  if (texture->width <= 0 || texture->height <= 0 ||
      texture->rgba.size() <
          static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4) {
    return white_;
  }
  GpuTexture& g = textures_[texture->id()];
  if (g.id && g.version == texture->version) return g.id;
  if (g.id && g.width == texture->width && g.height == texture->height) {
    // Same size (a video frame, a redrawn atlas): replace the pixels in place.
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width, texture->height, GL_RGBA,
                    GL_UNSIGNED_BYTE, texture->rgba.data());
    if (texture->filterLinear) glGenerateMipmap(GL_TEXTURE_2D);
    g.version = texture->version;
    return g.id;
  }
  // First upload or a new size: the old texture is dropped and one with fresh storage and mipmaps
  // is made, so the id may change.
  if (g.id) glDeleteTextures(1, &g.id);
  g.source = texture;
  g.width = texture->width;
  g.height = texture->height;
  g.version = texture->version;
  g.id = MakeTexture(texture->width, texture->height, texture->rgba.data(), texture->filterLinear,
                     true);
  return g.id;
}

// The caches watch their assets without keeping them alive; an entry goes once its asset has
// expired. Erasing ends references that MeshFor or TargetFor returned, so this runs before a frame
// starts to gather its draws.
void GlBackend::SweepCaches() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ebo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = targets_.begin(); it != targets_.end();) {
    if (it->second.source.expired()) {
      glDeleteFramebuffers(1, &it->second.fbo);
      glDeleteTextures(1, &it->second.color);
      glDeleteRenderbuffers(1, &it->second.depth);
      it = targets_.erase(it);
    } else {
      ++it;
    }
  }
}

// 0 is no fog, 1 linear, 2 exponential and 3 any other mode. The number serves both as the
// FOG_MODE define and as part of the program slot, so the two must stay in step.
int GlBackend::FogModeOf(const RenderSettings& settings) {
  if (!settings.fog) return 0;
  return settings.fogMode == FogMode::Linear ? 1 : settings.fogMode == FogMode::Exponential ? 2 : 3;
}

// The program must be in use already, because glUniform writes to the current one. A negative
// density is treated as zero.
void GlBackend::SetFogUniforms(Program& p, const RenderSettings& settings, const Vec3& eye) {
  glUniform3f(p.U("uFogParams"), settings.fogStartDistance, settings.fogEndDistance,
              std::max(settings.fogDensity, 0.f));
  SetColor3(p.U("uFogColor"), settings.fogColor);
  glUniform3f(p.U("uCameraPosition"), eye.x, eye.y, eye.z);
}

// Draws and presents one frame. The shadow map comes first because the cameras sample it, and the
// UI comes after any upscaling so that it stays sharp. Screen sizes below 1 are raised to 1, which
// keeps the target and the aspect ratio valid.
void GlBackend::DrawFrame(Engine& engine, const RenderSettings& settings) {
  surface_->MakeCurrent();
  stats_ = FrameStats{};
  const int width = std::max(engine.screen().width, 1);
  const int height = std::max(engine.screen().height, 1);
  EnsureFrame(width, height);
  // GPU copies of assets that are gone can therefore linger for up to 120 frames.
  if (++frameCounter_ % 120 == 0) SweepCaches();

  const FrameScene frame = FrameScene::Gather(engine);
  stats_.cameras = static_cast<int>(frame.cameras.size());

  // The light's shadow map covers the neighbourhood the main camera looks at.
  Mat4 lightViewProj(1.f);
  const bool shadows = frame.light && frame.light->shadowStrength > 0.f && MainCamera(frame);
  if (shadows) {
    const Camera& main = *MainCamera(frame);
    const Vec3 dir = glm::normalize(frame.light->direction());
    // The map is centred 30 * 0.6 = 18 m ahead of the camera, so most of its 60 m lies in front
    // and about 12 m is left behind for a level view along one of its axes.
    const Vec3 centre =
        main.transform().position() + main.transform().forward() * (kShadowHalfExtent * 0.6f);
    // lookAt needs an up vector that isn't parallel to the view direction. Within about 8 degrees
    // of vertical the forward axis is used instead.
    const Vec3 up = std::abs(dir.y) > 0.99f ? kVec3Forward : kVec3Up;
    // The light has no position of its own, so its eye is put 100 m back along its direction. With
    // near 1 and far 250, the volume reaches from 99 m on the light's side of the centre to 150 m
    // beyond it; casters outside that throw no shadow.
    const Mat4 view = glm::lookAt(centre - dir * 100.f, centre, up);
    const Mat4 proj = glm::ortho(-kShadowHalfExtent, kShadowHalfExtent, -kShadowHalfExtent,
                                 kShadowHalfExtent, 1.f, 250.f);
    lightViewProj = proj * view;
    DrawShadowMap(frame, lightViewProj);
  }

  // The 3D picture at the quality's resolution: the frame itself at full scale.
  sceneTarget_ = &frame_;
  // A scale of 1 or more draws straight into the frame. Below that the 3D part gets a smaller
  // target: 1920 x 1080 at 0.75 becomes 1440 x 810, and never less than one pixel a side.
  if (quality_.resolutionScale < 1.f) {
    ResizeTarget(scaled_,
                 std::max(1, static_cast<int>(std::lround(width * quality_.resolutionScale))),
                 std::max(1, static_cast<int>(std::lround(height * quality_.resolutionScale))));
    sceneTarget_ = &scaled_;
  }

  // Clear the frame once: cameras that keep colour draw over this.
  glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_->fbo);
  glViewport(0, 0, sceneTarget_->width, sceneTarget_->height);
  // glClear obeys the scissor rectangle and the depth mask, so both are reset before clearing.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (Camera* camera : frame.cameras) DrawCamera(*camera, frame, settings, lightViewProj, shadows);
  if (sceneTarget_ != &frame_) {
    // Scaled up, filtered; the UI then draws at full resolution over it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_.fbo);
    // Only colour is copied: the UI doesn't test depth, and GL doesn't allow a linear blit of
    // depth.
    glBlitFramebuffer(0, 0, scaled_.width, scaled_.height, 0, 0, width, height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
  }

  glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
  glViewport(0, 0, width, height);
  const auto uiStart = std::chrono::steady_clock::now();
  DrawUi(engine, width, height);
  // Time the CPU spends building and submitting the UI; the GPU may do the drawing later.
  stats_.uiMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - uiStart).count();

  // Without a window framebuffer the picture simply stays in frame_, where ReadFrame finds it.
  // Otherwise it is stretched to the drawable size, which may differ from the engine's screen
  // size.
  if (surface_->hasDefaultFramebuffer()) {
    int dw = 0, dh = 0;
    surface_->DrawableSize(dw, dh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    surface_->Present();
  }
}

// Fills the shadow map with depth from the light's side, using only opaque, lit submeshes of
// renderers that cast shadows. It leaves its own framebuffer and viewport set, so the caller has
// to bind the next target.
void GlBackend::DrawShadowMap(const FrameScene& frame, const Mat4& lightViewProj) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths slightly away from the light, more so on steep slopes, so that a surface
  // doesn't shadow itself in stripes through rounding.
  glPolygonOffset(1.5f, 2.f);
  glUseProgram(shadow_.id);
  SetMat4(shadow_.U("uLightViewProj"), lightViewProj);
  const GLint modelLocation = shadow_.U("uModel");
  // Casters outside the light's box would be clipped away: the map is the same without them.
  const Frustum volume(lightViewProj);
  for (const DrawItem& item : frame.items) {
    if (!item.renderer->castShadows) continue;
    bool casts = false;
    // Looks for one submesh that casts before the mesh is uploaded or tested. Each submesh needs a
    // material at the same index.
    for (size_t i = 0; i < item.mesh->subMeshes.size() && !casts; ++i) {
      casts = !item.materials[i]->transparent && item.materials[i]->shader == ShaderKind::Lit;
    }
    if (!casts) continue;
    GpuMesh& g = MeshFor(item.mesh);
    if (!volume.MayContain(g.bounds, item.model)) {
      ++stats_.shadowCastersCulled;
      continue;
    }
    SetMat4(modelLocation, item.model);
    glBindVertexArray(g.vao);
    for (size_t i = 0; i < item.mesh->subMeshes.size(); ++i) {
      if (item.materials[i]->transparent || item.materials[i]->shader != ShaderKind::Lit) continue;
      const SubMesh& s = item.mesh->subMeshes[i];
      // With an element buffer bound, the last argument is a byte offset: first index 300 means
      // byte 1200.
      glDrawElements(
          GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
          reinterpret_cast<const void*>(static_cast<uintptr_t>(s.firstIndex) * sizeof(uint32_t)));
      ++stats_.drawCalls;
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(0);
}

// Draws the scene from one camera into its own texture or the shared scene target. Items are
// culled and split into opaque and transparent lists; the order is then opaque, sky, transparent,
// particles, because blended surfaces need what lies behind them to be there already.
void GlBackend::DrawCamera(Camera& camera, const FrameScene& frame, const RenderSettings& settings,
                           const Mat4& lightViewProj, bool shadows) {
  int w = sceneTarget_->width, h = sceneTarget_->height;
  if (camera.targetTexture) {
    // This may create or resize the target, which unbinds the framebuffer, so it comes before the
    // bind.
    Target& t = TargetFor(camera.targetTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    w = t.width;
    h = t.height;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_->fbo);
  }
  glViewport(0, 0, w, h);
  const Mat4 view = camera.ViewMatrix();
  const Mat4 viewProj =
      camera.ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h)) * view;
  const Vec3 eye = camera.transform().position();

  // Depth is cleared only while depth writes are on, whatever the previous drawing left behind.
  glDepthMask(GL_TRUE);
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
      glClear(GL_DEPTH_BUFFER_BIT);  // the sky follows the opaque meshes, behind them
      break;
    case CameraClearFlags::SolidColor:
      glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b,
                   camera.backgroundColor.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // What every mesh program of this camera shares; each program is given it when a
  // draw first uses it.
  pass_ = CameraPass{pass_.id + 1, &settings, viewProj, lightViewProj, eye};
  pass_.fogMode = FogModeOf(settings);
  if (frame.light) {
    pass_.lightDirection = glm::normalize(frame.light->direction());
    const Color& c = frame.light->color;
    pass_.lightColor = Vec3(c.r, c.g, c.b) * frame.light->intensity;
    pass_.shadowStrength = std::clamp(frame.light->shadowStrength, 0.f, 1.f);
  }
  // The shadow map stays on unit 1 for the whole pass. Unit 0 is made active again because the
  // later texture binds and uploads go to the active unit.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glActiveTexture(GL_TEXTURE0);

  meshState_ = MeshState{};
  opaque_.clear();
  transparent_.clear();
  const Frustum viewVolume(viewProj);
  const Frustum shadowVolume(lightViewProj);
  for (const DrawItem& item : frame.items) {
    // MeshFor uploads here, before any mesh is drawn. Later calls from DrawMesh then find the mesh
    // cached and can't disturb the vertex array that meshState_ believes is bound.
    const LocalBounds& bounds = MeshFor(item.mesh).bounds;
    if (!viewVolume.MayContain(bounds, item.model)) {
      ++stats_.meshesCulled;
      continue;
    }
    ++stats_.meshesDrawn;
    // Measured to the object's origin, not to its nearest surface, and shared by all its
    // submeshes. The stable sorts keep submeshes of equal distance in their original order.
    const float distance = glm::distance(Vec3(item.model[3]), eye);
    // Wholly outside the shadow map's volume every lookup would read "lit": the
    // shader is spared them.
    const bool receives =
        shadows && item.renderer->receiveShadows && shadowVolume.MayContain(bounds, item.model);
    for (size_t i = 0; i < item.mesh->subMeshes.size(); ++i) {
      (item.materials[i]->transparent ? transparent_ : opaque_)
          .push_back({&item, i, distance, receives});
    }
  }
  // Opaque front to back: nearer surfaces fill the depth buffer first, and the
  // fragments behind them fail the depth test before they are shaded.
  std::stable_sort(opaque_.begin(), opaque_.end(), [](const PendingDraw& a, const PendingDraw& b) {
    return a.distance < b.distance;
  });
  // The camera before this one may have left blending on.
  glDisable(GL_BLEND);
  for (const PendingDraw& p : opaque_) DrawMesh(*p.item, p.sub, p.receivesShadows);
  if (camera.clearFlags == CameraClearFlags::Skybox) {
    // At the far plane, shaded only where no opaque mesh is.
    DrawSky(viewProj, eye, settings);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The sky bound its own program, vertex array and texture. Forgetting the remembered ones
    // makes the next DrawMesh bind again instead of skipping a bind it needs.
    meshState_.program = nullptr;
    meshState_.vao = ~GLuint{0};
    meshState_.texture = ~GLuint{0};
  }
  if (!transparent_.empty()) {
    std::stable_sort(
        transparent_.begin(), transparent_.end(),
        [](const PendingDraw& a, const PendingDraw& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that coverage adds up: half-transparent over opaque gives 0.5
    // + 1 * 0.5 = 1. With the colour factors it would drop to 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces test depth but don't write it, so one can't hide another that is drawn
    // after it.
    glDepthMask(GL_FALSE);
    for (const PendingDraw& p : transparent_) DrawMesh(*p.item, p.sub, p.receivesShadows);
    glDepthMask(GL_TRUE);
  }
  glFrontFace(GL_CCW);
  DrawParticles(frame, view, viewProj, settings, eye);
  glBindVertexArray(0);
}

// Binds the program if it isn't bound and sends the pass's shared values the first time the pass
// uses it. Programs keep their uniforms, so in the order A, B, A the third step only binds.
void GlBackend::UseMeshProgram(Program& p) {
  if (meshState_.program == &p) return;
  glUseProgram(p.id);
  meshState_.program = &p;
  if (p.pass == pass_.id) return;
  // First use in this camera's pass: the values its draws share.
  SetMat4(p.U("uViewProj"), pass_.viewProj);
  SetMat4(p.U("uLightViewProj"), pass_.lightViewProj);
  SetFogUniforms(p, *pass_.settings, pass_.eye);
  SetColor3(p.U("uAmbient"), pass_.settings->ambientLight);
  glUniform3f(p.U("uLightDirection"), pass_.lightDirection.x, pass_.lightDirection.y,
              pass_.lightDirection.z);
  glUniform3f(p.U("uLightColor"), pass_.lightColor.x, pass_.lightColor.y, pass_.lightColor.z);
  glUniform1f(p.U("uShadowStrength"), pass_.shadowStrength);
  p.pass = pass_.id;
  // Makes the next draw send its material again, so changes made to a material between passes are
  // seen.
  p.material = nullptr;
}

// Draws one submesh and skips any bind or uniform that meshState_ or the program shows to be in
// place already. Code that changes the program, texture, vertex array or front face between these
// draws must update meshState_ too.
void GlBackend::DrawMesh(const DrawItem& item, size_t sub, bool receivesShadows) {
  const Material& m = *item.materials[sub];
  const GLuint texture = TextureFor(m.mainTexture);
  Program* program = MeshProgram(
      MeshVariant{pass_.fogMode, m.shader == ShaderKind::Lit, receivesShadows, texture != white_});
  if (!program) return;
  UseMeshProgram(*program);
  SetMat4(program->U("uModel"), item.model);
  // Keeps normals perpendicular to surfaces under uneven scale. Scaling x by 2 turns the surface
  // direction (1, -1, 0) into (2, -1, 0); the normal (1, 1, 0) becomes (0.5, 1, 0), and their dot
  // product is still 0.
  const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
  glUniformMatrix3fv(program->U("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
  if (program->material != &m) {
    // A material's values are sent once for a run of draws that share it.
    SetColor4(program->U("uColor"), m.color);
    SetColor3(program->U("uEmission"), m.emissionColor);
    glUniform2f(program->U("uUvScale"), m.textureScale.x, m.textureScale.y);
    glUniform4f(program->U("uFadeWindow"), m.fadeWindow.x, m.fadeWindow.y, m.fadeWindow.z,
                m.fadeWindow.w);
    program->material = &m;
  }
  if (meshState_.texture != texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    meshState_.texture = texture;
  }
  // Our front faces turn clockwise on screen (see Mesh.h); a mirroring transform turns them over.
  const GLenum front = glm::determinant(glm::mat3(item.model)) < 0.f ? GL_CCW : GL_CW;
  // For example, a scale of (-1, 1, 1) has determinant -1 and selects GL_CCW; without that,
  // culling would remove the visible side of a mirrored object.
  if (meshState_.frontFace != front) {
    glFrontFace(front);
    meshState_.frontFace = front;
  }
  const GpuMesh& g = MeshFor(item.mesh);
  if (meshState_.vao != g.vao) {
    glBindVertexArray(g.vao);
    meshState_.vao = g.vao;
  }
  const SubMesh& s = item.mesh->subMeshes[sub];
  glDrawElements(
      GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
      reinterpret_cast<const void*>(static_cast<uintptr_t>(s.firstIndex) * sizeof(uint32_t)));
  ++stats_.drawCalls;
}

// Fills the background with one triangle that needs no vertex buffer. It changes culling, program,
// texture and vertex array, which DrawCamera puts right afterwards. Without a skybox material a
// default one is used, made once on first use.
void GlBackend::DrawSky(const Mat4& viewProj, const Vec3& eye, const RenderSettings& settings) {
  static const Material kDefaultSky = [] {
    Material m;
    m.shader = ShaderKind::Sky;
    return m;
  }();
  const Material& sky = settings.skybox ? *settings.skybox : kDefaultSky;
  // The triangle lies at the far plane (depth 1): it passes only where the depth
  // buffer still holds its cleared value.
  glEnable(GL_DEPTH_TEST);
  // GL_LESS would reject the sky everywhere, since its depth equals the cleared value of 1.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  Program* program = SkyProgram(sky.mainTexture != nullptr);
  if (!program) return;
  glUseProgram(program->id);
  SetMat4(program->U("uInverseViewProj"), glm::inverse(viewProj));
  glUniform3f(program->U("uCameraPosition"), eye.x, eye.y, eye.z);
  glBindTexture(GL_TEXTURE_2D, TextureFor(sky.mainTexture));
  SetColor4(program->U("uTint"), sky.color);
  SetColor3(program->U("uTop"), sky.topColor);
  SetColor3(program->U("uHorizon"), sky.horizonColor);
  SetColor3(program->U("uBottom"), sky.bottomColor);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
}

// Builds camera-facing quads on the CPU and draws each system with one call. Particles are sorted
// within their system only; the systems themselves are drawn in the order of the list.
void GlBackend::DrawParticles(const FrameScene& frame, const Mat4& view, const Mat4& viewProj,
                              const RenderSettings& settings, const Vec3& eye) {
  if (frame.particles.empty()) return;
  // The first two columns of the inverted view matrix are the camera's right and up axes in world
  // space, and the quads are spread along them.
  const Mat4 cameraWorld = glm::inverse(view);
  const Vec3 right = glm::normalize(Vec3(cameraWorld[0]));
  const Vec3 up = glm::normalize(Vec3(cameraWorld[1]));
  Program* program = ParticleProgram(FogModeOf(settings));
  if (!program) return;
  glUseProgram(program->id);
  SetMat4(program->U("uViewProj"), viewProj);
  SetFogUniforms(*program, settings, eye);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(particleVao_);
  for (const ParticleSystem* system : frame.particles) {
    scratch_.clear();
    scratchIndices_.clear();
    const auto& list = system->particles();
    scratch_.reserve(list.size() * 4 * 9);
    scratchIndices_.reserve(list.size() * 6);
    // Back to front along the view axis, so overlapping soft quads blend right.
    order_.clear();
    for (const Particle& p : list) {
      const Vec3 centre = system->WorldPosition(p);
      order_.push_back({(view * Vec4(centre, 1.f)).z, &p});
    }
    // View space looks down negative z, so ascending order puts the farthest first: -12 comes
    // before -3. The entries point into the system's particle list, which must not change until
    // the quads are built.
    std::sort(order_.begin(), order_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, particle] : order_) {
      const Particle& p = *particle;
      const Vec3 centre = system->WorldPosition(p);
      const float half = system->SizeAt(p) * 0.5f;
      const Color c = system->ColorAt(p);
      // Each vertex takes 9 floats, so this is the number of vertices written so far. The second
      // particle starts at 4 and gets the indices 4, 5, 6, 4, 6, 7.
      const auto base = static_cast<uint32_t>(scratch_.size() / 9);
      const Vec2 corners[4] = {{-1.f, -1.f}, {-1.f, 1.f}, {1.f, 1.f}, {1.f, -1.f}};
      for (const Vec2& k : corners) {
        const Vec3 at = centre + (right * k.x + up * k.y) * half;
        scratch_.insert(scratch_.end(), {at.x, at.y, at.z, k.x * 0.5f + 0.5f, k.y * 0.5f + 0.5f,
                                         c.r, c.g, c.b, c.a});
      }
      for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) scratchIndices_.push_back(base + i);
    }
    stats_.particlesDrawn += static_cast<int>(list.size());
    const Material* m = system->material.get();
    SetColor4(program->U("uTint"), m ? m->color : Color{});
    glBindTexture(GL_TEXTURE_2D, m && m->mainTexture ? TextureFor(m->mainTexture) : dot_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)),
                 scratch_.data(), GL_STREAM_DRAW);
    // This reaches particleEbo_ through the bound particle vertex array. The array buffer isn't
    // part of that state, which is why it is bound by hand above.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(scratchIndices_.size() * sizeof(uint32_t)),
                 scratchIndices_.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(scratchIndices_.size()), GL_UNSIGNED_INT,
                   nullptr);
    ++stats_.drawCalls;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Draws the UI's batches in list order without a depth test, so later ones cover earlier ones.
// When the build leaves the UI out, this does nothing.
void GlBackend::DrawUi(Engine& engine, int width, int height) {
#ifdef RAMPLINE_RENDER_DRAWS_UI
  const ui::UiDrawList list = ui::BuildDrawList(engine);
  if (list.empty() || list.vertices.empty()) return;
  scratch_.clear();
  scratch_.reserve(list.vertices.size() * 8);
  for (const ui::UiVertex& v : list.vertices) {
    scratch_.insert(scratch_.end(), {v.position.x, v.position.y, v.uv.x, v.uv.y, v.color.r,
                                     v.color.g, v.color.b, v.color.a});
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(ui_.id);
  glUniform2f(ui_.U("uScreen"), static_cast<float>(width), static_cast<float>(height));
  glBindVertexArray(uiVao_);
  // Most frames show the same UI as the last: its buffers are sent again only when
  // something in them changed.
  if (scratch_ != uiVertices_ || list.indices != uiIndices_) {
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)),
                 scratch_.data(), GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_DYNAMIC_DRAW);
    // Copies of what the GPU buffers hold. scratch_ can't serve for that, because the particles
    // overwrite it in the next frame.
    uiVertices_ = scratch_;
    uiIndices_ = list.indices;
    ++stats_.uiUploads;
  }
  const auto indexCount = static_cast<uint32_t>(list.indices.size());
  for (const ui::UiBatch& b : list.batches) {
    // Skips empty batches and those that reach past the index list. Testing the start first keeps
    // the subtraction from wrapping: with 600 indices, 6 from 594 are drawn, while 12 from 594 are
    // skipped.
    if (b.indexCount == 0 || b.firstIndex >= indexCount || b.indexCount > indexCount - b.firstIndex)
      continue;
    if (b.clip) {
      glEnable(GL_SCISSOR_TEST);
      // GL rejects a negative size and would keep the previous rectangle; a size of zero hides the
      // batch, as an empty clip should.
      glScissor(b.clipX, b.clipY, std::max(b.clipW, 0), std::max(b.clipH, 0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
    ++stats_.uiBatches;
    ++stats_.drawCalls;
  }
  // A scissor left on would also cut the copy to the window.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
#else
  (void)engine;
  (void)width;
  (void)height;
#endif
}

// Blocks until the GPU has finished all commands given so far.
void GlBackend::WaitIdle() {
  surface_->MakeCurrent();
  glFinish();
}

// Copies the last drawn frame as tightly packed RGBA, with the bottom row first, as GL returns it.
// Returns false and leaves the arguments alone if no frame has been drawn yet or the targets have
// been released.
bool GlBackend::ReadFrame(int& width, int& height, std::vector<uint8_t>& rgba) {
  if (!frame_.fbo) return false;
  surface_->MakeCurrent();
  width = frame_.width;
  height = frame_.height;
  rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // The screen is opaque whatever alpha the drawing left behind.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace rampline::engine::render
