#pragma once
// GLSL sources of the GL backend: version 330 core, kept to what GLES 3.0 also has
// (no geometry stages, no texture gather, explicit precision), so a phone build
// swaps only the version line.
//
// What a draw switches on or off (fog mode, light, shadows, a texture, a panorama)
// is chosen by #define when the program is built, not by a uniform: a software
// rasteriser runs both sides of a branch for every fragment, so a uniform branch
// costs as much as doing everything.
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

// Shared by meshes and particles: fog by distance from the camera. FOG_MODE is 0 off,
// 1 linear, 2 exponential, 3 exponential squared; with 0 there is no FogFactor.
inline constexpr const char* kFogFunctions = R"(
uniform vec3 uFogParams;     // start, end, density
uniform vec3 uFogColor;
uniform vec3 uCameraPosition;
#if FOG_MODE == 1
float FogFactor(vec3 world) {
  float d = distance(world, uCameraPosition);
  return uFogParams.y <= uFogParams.x ? step(uFogParams.y, d)
                                      : clamp((d - uFogParams.x) / (uFogParams.y - uFogParams.x), 0.0, 1.0);
}
#elif FOG_MODE == 2
float FogFactor(vec3 world) { return 1.0 - exp(-uFogParams.z * distance(world, uCameraPosition)); }
#elif FOG_MODE == 3
float FogFactor(vec3 world) {
  float x = uFogParams.z * distance(world, uCameraPosition);
  return 1.0 - exp(-x * x);
}
#endif
)";

// LIT: diffuse light and ambient (else colour only); SHADOWS (with LIT): the
// light's shadow map darkens the diffuse part, read with SHADOW_LOOKUPS (4 or 1); TEXTURED: the colour is multiplied
// by uTexture (else it is the plain colour, as with a white texture).
inline constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightClip;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;  // the way the light travels
uniform vec3 uLightColor;      // colour times intensity
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowTexel;  // 1 / the map's size
uniform vec4 uFadeWindow;    // pixels x0, y0, x1, y1; empty: the alpha applies everywhere
out vec4 fragColor;
// The colour's alpha inside the fade window, opaque outside it (over a soft edge).
float WindowAlpha(float alpha) {
  if (uFadeWindow.z <= uFadeWindow.x || uFadeWindow.w <= uFadeWindow.y) return alpha;
  vec2 p = gl_FragCoord.xy;
  vec2 outside = max(max(uFadeWindow.xy - p, p - uFadeWindow.zw), vec2(0.0));
  return mix(alpha, 1.0, clamp(length(outside) / 24.0, 0.0, 1.0));
}
#if SHADOWS
float Shadow() {
  vec3 p = vLightClip.xyz / vLightClip.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
#if SHADOW_LOOKUPS == 1
  // One filtered look-up: the hardware's 2x2 comparison, a harder edge for a quarter
  // of the cost.
  return texture(uShadowMap, vec3(p.xy, p.z - 0.002));
#else
  float texel = uShadowTexel;
  float lit = 0.0;
  for (int y = -1; y <= 1; y += 2)
    for (int x = -1; x <= 1; x += 2)
      lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * texel * 0.5, p.z - 0.002));
  return lit * 0.25;
#endif
}
#endif
void main() {
#if TEXTURED
  vec4 base = uColor * texture(uTexture, vUv);
#else
  vec4 base = uColor;
#endif
  vec3 color = base.rgb;
#if LIT
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -uLightDirection), 0.0);
#if SHADOWS
  float shadow = diffuse > 0.0 ? mix(1.0, Shadow(), uShadowStrength) : 1.0;
  color = base.rgb * (uAmbient + uLightColor * diffuse * shadow);
#else
  color = base.rgb * (uAmbient + uLightColor * diffuse);
#endif
#endif
  color += uEmission;
#if FOG_MODE != 0
  color = mix(color, uFogColor, FogFactor(vWorld));
#endif
  fragColor = vec4(color, WindowAlpha(base.a));
}
)";

inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPosition, 1.0); }
)";

// Depth only: the map has no colour to write.
inline constexpr const char* kShadowFragment = R"(
void main() {}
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

// PANORAMA: mainTexture as an equirectangular picture (else the gradient).
inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPosition;
uniform sampler2D uTexture;
uniform vec4 uTint;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec4 fragColor;
void main() {
  vec4 far = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
#if PANORAMA
  float u = atan(dir.x, dir.z) / 6.2831853 + 0.5;
  float v = asin(clamp(dir.y, -1.0, 1.0)) / 3.1415927 + 0.5;
  // Wraps around in u but not over the poles in v; level 0 so the u seam
  // behind the camera does not pick a tiny mip level.
  float halfTexel = 0.5 / float(textureSize(uTexture, 0).y);
  v = clamp(v, halfTexel, 1.0 - halfTexel);
  vec3 color = textureLod(uTexture, vec2(u, v), 0.0).rgb * uTint.rgb;
#else
  // Up to the top colour above the horizon, down to the bottom colour below it.
  vec3 color = mix(uHorizon, dir.y >= 0.0 ? uTop : uBottom, pow(abs(dir.y), 0.6));
#endif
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
#if FOG_MODE != 0
  c.rgb = mix(c.rgb, uFogColor, FogFactor(vWorld));
#endif
  fragColor = c;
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
