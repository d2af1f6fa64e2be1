/*
 * Supplies the shader text for four kinds of draw: lit surfaces, shadow casters, flat quads and
 * full-screen image effects. The surface and shadow vertex stages read the same position and model
 * matrix attributes and the same uLightViewProjection, so the depth written in the shadow pass can
 * be compared with the depth the surface fragment computes. An image effect is assembled in a
 * fixed order: EFFECT_PRELUDE, the effect's own source, then EFFECT_MAIN, with FULLSCREEN_VERTEX
 * supplying vUv. Attribute locations and uniform names are the contract with the code that sets
 * them, so a change here has to be made there too.
 */
#pragma once
// GLSL sources of the renderer, in the subset shared by "#version 330 core"
// and "#version 300 es"; the version line and precision are put in front by
// BuildProgram.

namespace engine::gl::shaders {

// The model matrix arrives as four columns, one per attribute. Normals go through the inverse
// transpose so that they stay perpendicular under uneven scale: with scale (2, 1, 1) the normal
// (1, 1, 0) becomes (0.5, 1, 0). The result is not unit length; the fragment stage normalizes it.
// uFlipV acts after tiling: v 0.25 with scale 2 and offset 0.1 gives 0.6, and 0.4 when flipped.
inline constexpr const char* SURFACE_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec4 uTextureTransform;
uniform float uFlipV;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vTint;
out vec4 vShadowPosition;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorldPosition = world.xyz;
  vNormal = transpose(inverse(mat3(model))) * aNormal;
  vec2 uv = aUv * uTextureTransform.xy + uTextureTransform.zw;
  vUv = vec2(uv.x, mix(uv.y, 1.0 - uv.y, uFlipV));
  vTint = aTint;
  vShadowPosition = uLightViewProjection * world;
  gl_Position = uViewProjection * world;
}
)";

// uLightDirection points the way the light travels, hence the negations, and must be unit length
// because it is used as it is. Points outside the shadow map count as sunlit. The slope grows with
// the tangent: a cosine of 0.5 gives about 1.73, and grazing angles stop at 4. With half the taps
// lit and a strength of 0.8, the light is scaled by 0.6. Shadow dims diffuse and highlight but not
// ambient or emissive, and back faces are lit with the normal turned round.
inline constexpr const char* SURFACE_FRAGMENT = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vTint;
in vec4 vShadowPosition;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec4 uBaseColor;
uniform vec3 uEmissive;
uniform vec3 uAmbient;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uCameraPosition;
uniform float uSpecular;
uniform float uShininess;
uniform float uLit;
uniform float uShadowOn;
uniform float uShadowStrength;
uniform float uShadowSpread;
uniform float uShadowBias;
uniform float uShadowSlopeBias;

const vec2 SHADOW_TAPS[12] = vec2[12](
  vec2(-0.326, -0.406), vec2(-0.840, -0.074), vec2(-0.696, 0.457), vec2(-0.203, 0.621),
  vec2(0.962, -0.195), vec2(0.473, -0.480), vec2(0.519, 0.767), vec2(0.185, -0.893),
  vec2(0.507, 0.064), vec2(0.896, 0.412), vec2(-0.322, -0.933), vec2(-0.792, -0.598));

float Sunlit(vec3 n) {
  vec3 p = vShadowPosition.xyz / vShadowPosition.w * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
  // A surface turned from the light changes depth across the filter's
  // disc: push the reference back by that much (tangent of the angle, capped).
  float cosine = clamp(dot(n, -uLightDirection), 0.05, 1.0);
  float slope = min(sqrt(1.0 - cosine * cosine) / cosine, 4.0);
  float reference = p.z - uShadowBias - uShadowSlopeBias * slope;
  // Twelve filtered taps spread over a disc: a soft edge without banding.
  float sum = 0.0;
  for (int i = 0; i < 12; ++i) {
    sum += texture(uShadowMap, vec3(p.xy + SHADOW_TAPS[i] * uShadowSpread, reference));
  }
  return sum / 12.0;
}

void main() {
  vec4 base = uBaseColor * vTint * texture(uTexture, vUv);
  vec3 color = base.rgb;
  if (uLit > 0.5) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toLight = -uLightDirection;
    float diffuse = max(dot(n, toLight), 0.0);
    vec3 toEye = normalize(uCameraPosition - vWorldPosition);
    vec3 halfway = normalize(toLight + toEye);
    float highlight = diffuse > 0.0 ? pow(max(dot(n, halfway), 0.0), uShininess) * uSpecular : 0.0;
    float lit = uShadowOn > 0.5 ? mix(1.0, Sunlit(n), uShadowStrength) : 1.0;
    color = base.rgb * (uAmbient + uLightColor * diffuse * lit) + uLightColor * highlight * lit;
  }
  fragColor = vec4(color + uEmissive, base.a);
}
)";

// Locations 0 and 3 to 6 match SURFACE_VERTEX, so one vertex layout serves both passes; normals,
// uvs and tint are not needed for depth.
inline constexpr const char* SHADOW_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  gl_Position = uLightViewProjection * model * vec4(aPosition, 1.0);
}
)";

// The colour is a constant because Sunlit compares against depth alone.
inline constexpr const char* SHADOW_FRAGMENT = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Flat textured quads: the screen overlay (pixels) and 3D texts (world).
inline constexpr const char* OVERLAY_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aTextured;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
out float vTextured;
void main() {
  vUv = aUv;
  vColor = aColor;
  vTextured = aTextured;
  gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

// The texture is sampled for flat quads as well, but a weight of 0 turns it into white, leaving
// just vColor. That avoids a branch and a change of program between the two kinds.
inline constexpr const char* OVERLAY_FRAGMENT = R"(
in vec2 vUv;
in vec4 vColor;
in float vTextured;
out vec4 fragColor;
uniform sampler2D uTexture;
// Flat quads (vTextured 0) share a draw with textured ones.
void main() { fragColor = mix(vec4(1.0), texture(uTexture, vUv), vTextured) * vColor; }
)";

// A triangle that covers the screen, from the vertex number alone.
inline constexpr const char* FULLSCREEN_VERTEX = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Put in front of an image effect's source.
inline constexpr const char* EFFECT_PRELUDE = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uSource;
uniform sampler2D uDepth;
uniform vec2 uTexelSize;
uniform vec2 uClip;
uniform float uOrthographic;
float LinearDepth(vec2 uv) {
  float z = texture(uDepth, uv).r * 2.0 - 1.0;
  float n = uClip.x;
  float f = uClip.y;
  if (uOrthographic > 0.5) return n + (z + 1.0) * 0.5 * (f - n);
  return 2.0 * f * n / ((f + n) - z * (f - n));
}
)";

// Has to follow the effect's source, since GLSL needs Effect declared before it is called.
inline constexpr const char* EFFECT_MAIN = R"(
void main() { fragColor = Effect(vUv); }
)";

// The identity effect: it hands the source picture on unchanged, alpha included.
inline constexpr const char* COPY_EFFECT = R"(
vec4 Effect(vec2 uv) { return texture(uSource, uv); }
)";

}  // namespace engine::gl::shaders
