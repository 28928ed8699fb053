#pragma once
// GLSL sources of the GL backend: version 330 core, kept to what GLES 3.0 also has
// (no geometry stages, no texture gather, explicit precision), so a phone build
// swaps only the version line.
namespace rampline::engine::render::shaders {

inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform mat4 uLightViewProj;
uniform vec2 uUvScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightClip;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv * uUvScale;
  vLightClip = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

// Shared by meshes and particles: fog by distance from the camera.
inline constexpr const char* kFogFunctions = R"(
uniform int uFogMode;        // 0 off, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogParams;     // start, end, density
uniform vec3 uFogColor;
uniform vec3 uCameraPosition;
float FogFactor(vec3 world) {
  float d = distance(world, uCameraPosition);
  if (uFogMode == 1) {
    return uFogParams.y <= uFogParams.x ? step(uFogParams.y, d)
                                        : clamp((d - uFogParams.x) / (uFogParams.y - uFogParams.x), 0.0, 1.0);
  }
  if (uFogMode == 2) return 1.0 - exp(-uFogParams.z * d);
  if (uFogMode == 3) { float x = uFogParams.z * d; return 1.0 - exp(-x * x); }
  return 0.0;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightClip;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform int uLit;
uniform vec3 uLightDirection;  // the way the light travels
uniform vec3 uLightColor;      // colour times intensity
uniform vec3 uAmbient;
uniform int uShadows;
uniform float uShadowStrength;
uniform highp sampler2DShadow uShadowMap;
out vec4 fragColor;
float Shadow() {
  vec3 p = vLightClip.xyz / vLightClip.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  float texel = 1.0 / float(textureSize(uShadowMap, 0).x);
  float lit = 0.0;
  for (int y = -1; y <= 1; y += 2)
    for (int x = -1; x <= 1; x += 2)
      lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * texel * 0.5, p.z - 0.002));
  return lit * 0.25;
}
void main() {
  vec4 base = uColor * texture(uTexture, vUv);
  vec3 color = base.rgb;
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    float shadow = (uShadows == 1 && diffuse > 0.0) ? mix(1.0, Shadow(), uShadowStrength) : 1.0;
    color = base.rgb * (uAmbient + uLightColor * diffuse * shadow);
  }
  color += uEmission;
  color = mix(color, uFogColor, FogFactor(vWorld));
  fragColor = vec4(color, base.a);
}
)";

inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The sky: one triangle over the whole view, coloured by the view direction.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPosition;
uniform int uPanorama;
uniform sampler2D uTexture;
uniform vec4 uTint;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec4 fragColor;
void main() {
  vec4 far = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
  vec3 color;
  if (uPanorama == 1) {
    float u = atan(dir.x, dir.z) / 6.2831853 + 0.5;
    float v = asin(clamp(dir.y, -1.0, 1.0)) / 3.1415927 + 0.5;
    // Wraps around in u but not over the poles in v; level 0 so the u seam
    // behind the camera does not pick a tiny mip level.
    float halfTexel = 0.5 / float(textureSize(uTexture, 0).y);
    v = clamp(v, halfTexel, 1.0 - halfTexel);
    color = textureLod(uTexture, vec2(u, v), 0.0).rgb * uTint.rgb;
  } else if (dir.y >= 0.0) {
    color = mix(uHorizon, uTop, pow(dir.y, 0.6));
  } else {
    color = mix(uHorizon, uBottom, pow(-dir.y, 0.6));
  }
  fragColor = vec4(color, 1.0);
}
)";

inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPosition;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTexture;
uniform vec4 uTint;
out vec4 fragColor;
void main() {
  vec4 c = vColor * uTint * texture(uTexture, vUv);
  fragColor = vec4(mix(c.rgb, uFogColor, FogFactor(vWorld)), c.a);
}
)";

inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

}  // namespace rampline::engine::render::shaders
