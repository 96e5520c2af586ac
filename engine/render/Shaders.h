#pragma once
// GLSL sources of the built-in shaders, written to the GL ES 3.0 subset. The
// version line is chosen at compile time: "#version 330 core" on desktops,
// "#version 300 es" with precision qualifiers on phones.
namespace tt::shaders {

constexpr const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec4 uUVTransform;  // scale xy, offset zw
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec3 vLocalPos;
out vec4 vColor;
void main() {
  vColor = aColor;
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorldPos = w.xyz;
  vNormal = uNormalMat * aNormal;
  vUV = aUV * uUVTransform.xy + uUVTransform.zw;
  vLocalPos = aPos;
  gl_Position = uViewProj * w;
}
)";

// One fragment source; SHADER_* defines pick the variant.
constexpr const char* kFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec3 vLocalPos;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec3 uLightDir;    // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform float uSmoothness;
uniform float uLighting;   // "_Lighting": 1 highlights
uniform float uFill;       // "_Fill": keeps u <= fill
uniform float uEnergy;     // "_EnergyValue"
uniform float uAnimLerp;   // "_AnimLerp"
uniform float uTime;
uniform vec4 uLocalBounds; // mesh centre xyz, radius w
out vec4 fragColor;

vec3 Shade(vec3 albedo, vec3 N, vec3 V, float smoothness) {
  float ndl = dot(N, uLightDir);
  // Wrapped diffuse: the terminator is soft, the shadow side not black.
  float diff = clamp((ndl + 0.35) / 1.35, 0.0, 1.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, N.y * 0.5 + 0.5);
  vec3 H = normalize(uLightDir + V);
  float ndh = max(dot(N, H), 0.0);
  float facing = smoothstep(-0.1, 0.2, ndl);
  // Two lobes: a broad sheen and a small sharp highlight, both scaled by smoothness.
  float sheen = pow(ndh, mix(6.0, 24.0, smoothness)) * 0.16;
  float gloss = pow(ndh, mix(24.0, 220.0, smoothness)) * 0.9;
  float specular = (sheen + gloss) * smoothness * facing;
  // Fresnel rim: a light edge that lifts the silhouette off dark backgrounds.
  float fres = pow(1.0 - max(dot(N, V), 0.0), 3.0);
  vec3 rimColor = mix(uAmbientSky, vec3(1.0), 0.4) * (0.18 + 0.22 * smoothness);
  return albedo * (ambient + uLightColor * diff) + uLightColor * specular + rimColor * fres;
}

void main() {
  vec4 tex = texture(uMainTex, vUV) * vColor;
#if defined(SHADER_TEXT)
  float cover = texture(uMainTex, vUV).r;
  fragColor = vec4(uColor.rgb * vColor.rgb, uColor.a * vColor.a * cover);
  if (fragColor.a < 0.01) discard;
#elif defined(SHADER_UNLIT)
  if (vUV.x > uFill) discard;
  fragColor = uColor * tex;
#else
  vec3 N = normalize(vNormal);
  if (!gl_FrontFacing) N = -N;
  vec3 V = normalize(uCameraPos - vWorldPos);
  vec4 albedo = uColor * tex;
#if defined(SHADER_ENERGY)
  // Liquid up to the fill level, with a small wave; glass above it.
  float r = max(uLocalBounds.w, 1e-4);
  float level = uLocalBounds.y + r * (2.0 * clamp(uEnergy, 0.0, 1.0) - 1.0);
  level += sin(vLocalPos.x / r * 6.0 + uTime * 3.0) * 0.04 * r;
  vec3 lit;
  float alpha;
  if (vLocalPos.y <= level && uEnergy > 0.0) {
    lit = Shade(albedo.rgb, N, V, uSmoothness) * 1.15;
    alpha = 1.0;
  } else {
    lit = Shade(albedo.rgb * 0.25, N, V, 1.0);
    alpha = 0.45 + 0.4 * pow(1.0 - max(dot(N, V), 0.0), 2.0);
  }
  lit = mix(lit, vec3(1.0), clamp(uAnimLerp, 0.0, 1.0) * 0.7);
  fragColor = vec4(lit, alpha * albedo.a);
#else
  vec3 lit = Shade(albedo.rgb, N, V, uSmoothness);
  lit = mix(lit, lit * 1.3 + vec3(0.12), clamp(uLighting, 0.0, 1.0));
  fragColor = vec4(lit, albedo.a);
#endif
#endif
}
)";

}  // namespace tt::shaders
