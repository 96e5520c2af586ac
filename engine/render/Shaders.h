#pragma once
// GLSL sources of the built-in shaders, written to the GL ES 3.0 subset. The
// version line is chosen at compile time: "#version 330 core" on desktops,
// "#version 300 es" with precision qualifiers on phones.
namespace tt::shaders {

// The light model, shared by both stages (per pixel, or per vertex for Lit's
// vertex-shaded variant): what multiplies a surface's colour, and what adds to it.
constexpr const char* kLighting = R"(
uniform vec3 uLightDir;    // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
void Light(vec3 N, vec3 V, float smoothness, out vec3 diffuse, out vec3 added) {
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
  diffuse = ambient + uLightColor * diff;
  added = uLightColor * specular + rimColor * fres;
}
vec3 Shade(vec3 albedo, vec3 N, vec3 V, float smoothness) {
  vec3 diffuse, added;
  Light(N, V, smoothness, diffuse, added);
  return albedo * diffuse + added;
}
)";

// Every draw is instanced: locations 4 to 12 carry one object's world and normal
// matrices, colour and material values (see Instance in DrawItem.h).
constexpr const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec4 iColor;
layout(location = 12) in vec4 iParams;
uniform mat4 uViewProj;
uniform vec4 uUVTransform;  // scale xy, offset zw
uniform vec3 uCameraPos;
uniform vec4 uLocalBounds;  // mesh centre xyz, radius w
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec3 vLocalPos;
out vec4 vColor;
flat out vec4 vParams;
flat out vec4 vSphere;      // world centre xyz, radius w
out vec3 vDiffuse;          // SHADER_VERTEX_LIT: the light, per vertex
out vec3 vAdded;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vColor = aColor * iColor;
  vParams = iParams;
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  vUV = aUV * uUVTransform.xy + uUVTransform.zw;
  vLocalPos = aPos;
#if defined(SHADER_SPHERE)
  // The mesh's sphere on a square facing the eye, just large enough to hold its
  // outline (the tangent cone cut at the centre); aPos runs over -1 ... 1.
  vec3 c = (model * vec4(uLocalBounds.xyz, 1.0)).xyz;
  float r = uLocalBounds.w * length(model[0].xyz);
  vec3 toEye = uCameraPos - c;
  float d = length(toEye);
  vec3 f = toEye / d;
  vec3 right = normalize(cross(abs(f.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0), f));
  vec3 up = cross(f, right);
  float k = r * d / sqrt(max(d * d - r * r, 1e-6));
  vec4 w = vec4(c + (right * aPos.x + up * aPos.y) * k, 1.0);
  vSphere = vec4(c, r);
#else
  vec4 w = model * vec4(aPos, 1.0);
  vSphere = vec4(0.0);
#endif
  vWorldPos = w.xyz;
#if defined(SHADER_VERTEX_LIT)
  Light(normalize(vNormal), normalize(uCameraPos - w.xyz), iParams.x, vDiffuse, vAdded);
#else
  vDiffuse = vAdded = vec3(0.0);
#endif
  gl_Position = uViewProj * w;
}
)";

// One fragment source; SHADER_* defines pick the variant. Only SHADER_FILL and
// SHADER_SPHERE discard (and the sphere writes its depth): a shader that may
// discard loses the early depth test, which is most of what keeps a software
// rasteriser from shading hidden pixels.
constexpr const char* kFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec3 vLocalPos;
in vec4 vColor;
flat in vec4 vParams;      // smoothness, lighting (energy: anim lerp), fill, energy
flat in vec4 vSphere;
in vec3 vDiffuse;
in vec3 vAdded;
uniform mat4 uViewProj;
uniform sampler2D uMainTex;
uniform vec3 uCameraPos;
uniform float uTime;
uniform vec4 uLocalBounds; // mesh centre xyz, radius w
uniform vec4 uTextShape;   // face edge, outline edge (distance units), 1 with an outline, -
uniform vec4 uOutlineColor;
out vec4 fragColor;

void main() {
#if defined(SHADER_TEXT)
  // Signed distance: 0.5 on the glyph's edge. The face and the outline are two
  // edges of one field, each smoothed over one pixel's footprint.
  float d = texture(uMainTex, vUV).r;
  float aa = max(length(vec2(dFdx(d), dFdy(d))) * 0.5, 1e-3);
  float face = smoothstep(uTextShape.x - aa, uTextShape.x + aa, d);
  float cover = smoothstep(uTextShape.y - aa, uTextShape.y + aa, d);
  // The ring fades with its text; a text without one keeps its own colour to the edge.
  vec4 ring = mix(vColor, vec4(uOutlineColor.rgb, uOutlineColor.a * vColor.a), uTextShape.z);
  vec4 c = mix(ring, vColor, face);
  fragColor = vec4(c.rgb, c.a * cover);
#elif defined(SHADER_UNLIT)
#if defined(SHADER_FILL)
  if (vUV.x > vParams.z) discard;
#endif
  fragColor = vColor * texture(uMainTex, vUV);
#else
#if defined(SHADER_SPHERE)
  // The eye ray's first hit on the sphere: its exact surface, normal and depth.
  vec3 D = normalize(vWorldPos - uCameraPos);
  vec3 oc = uCameraPos - vSphere.xyz;
  float b = dot(oc, D);
  float h = b * b - dot(oc, oc) + vSphere.w * vSphere.w;
  if (h < 0.0) discard;
  vec3 P = uCameraPos + (-b - sqrt(h)) * D;
  vec3 N = (P - vSphere.xyz) / vSphere.w;
  vec3 V = -D;
  vec4 clip = uViewProj * vec4(P, 1.0);
  gl_FragDepth = clip.z / clip.w * 0.5 + 0.5;
#else
  vec3 N = normalize(vNormal);
  if (!gl_FrontFacing) N = -N;
  vec3 V = normalize(uCameraPos - vWorldPos);
#endif
  vec4 albedo = vColor * texture(uMainTex, vUV);
  float smoothness = vParams.x;
#if defined(SHADER_ENERGY)
  // Liquid up to the fill level, with a small wave; glass above it.
  float energy = vParams.w;
  float r = max(uLocalBounds.w, 1e-4);
  float level = uLocalBounds.y + r * (2.0 * clamp(energy, 0.0, 1.0) - 1.0);
  level += sin(vLocalPos.x / r * 6.0 + uTime * 3.0) * 0.04 * r;
  vec3 lit;
  float alpha;
  if (vLocalPos.y <= level && energy > 0.0) {
    lit = Shade(albedo.rgb, N, V, smoothness) * 1.15;
    alpha = 1.0;
  } else {
    lit = Shade(albedo.rgb * 0.25, N, V, 1.0);
    alpha = 0.45 + 0.4 * pow(1.0 - max(dot(N, V), 0.0), 2.0);
  }
  lit = mix(lit, vec3(1.0), clamp(vParams.y, 0.0, 1.0) * 0.7);
  fragColor = vec4(lit, alpha * albedo.a);
#else
#if defined(SHADER_VERTEX_LIT)
  vec3 lit = albedo.rgb * vDiffuse + vAdded;
#else
  vec3 lit = Shade(albedo.rgb, N, V, smoothness);
#endif
  lit = mix(lit, lit * 1.3 + vec3(0.12), clamp(vParams.y, 0.0, 1.0));
  fragColor = vec4(lit, albedo.a);
#endif
#endif
}
)";

}  // namespace tt::shaders
