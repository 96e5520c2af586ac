/*
 * Draws one camera's share of the UI draw list with OpenGL, gathering quads into batches that
 * share a texture and a clip rectangle. Draw turns each item into vertices and indices in two
 * shared arrays, and Flush uploads and draws them whenever the texture or clip changes, then
 * empties them. Sprites get their texture from a cache, filled from an asset file or by
 * rasterising a simple shape; text takes its glyphs from the font atlas. Material images break the
 * batch because they may need a program of their own. Init must succeed before Draw does anything,
 * and Shutdown undoes it.
 */
#include "engine/render/UIPass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Font.h"
#include "engine/render/GL.h"
#include "engine/render/GLUtil.h"
#include "engine/render/MaterialImage.h"
#include "engine/render/Texture.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace tt {

namespace {

// Shared by the sprite and the energy program. Positions arrive in design pixels and uProj takes
// them to clip space; depth is a constant 0 because the order of the draw list decides what lies
// on top.
constexpr const char* kUIVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// With uAlphaTex at 1 the red channel becomes the alpha of a white texel, so one program serves
// both pictures and glyphs. The discard threshold is about half of one 8-bit step, where blending
// would change next to nothing.
constexpr const char* kUIFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform float uAlphaTex;  // 1: the texture holds coverage only (glyph atlas)
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUV);
  t = mix(t, vec4(1.0, 1.0, 1.0, t.r), uAlphaTex);
  fragColor = vColor * t;
  if (fragColor.a < 0.002) discard;
}
)";

// A MaterialImage with the Energy shader: a glass sphere in the rectangle, liquid up
// to the fill with a moving surface, a highlight, and the flash over it all.
constexpr const char* kEnergyFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform vec4 uLiquid;
uniform float uFill;
uniform float uFlash;
uniform float uTime;
out vec4 fragColor;
void main() {
  vec2 p = vUV * 2.0 - 1.0;
  float d2 = dot(p, p);
  if (d2 > 1.0) discard;
  float rim = 1.0 - smoothstep(0.94, 1.0, sqrt(d2));
  vec3 n = vec3(p, sqrt(max(0.0, 1.0 - d2)));
  vec3 L = normalize(vec3(-0.45, 0.6, 0.75));
  float diff = max(dot(n, L), 0.0);
  float fresnel = pow(1.0 - n.z, 2.0);
  float fill = clamp(uFill, 0.0, 1.0);
  float wave = (fill > 0.001 && fill < 0.999) ? sin(p.x * 5.0 + uTime * 3.0) * 0.05 : 0.0;
  float level = -1.0 + 2.0 * fill + wave;
  vec3 glass = vec3(0.05, 0.09, 0.22) + vec3(0.35, 0.55, 0.75) * fresnel;
  float alpha = 0.6 + 0.4 * fresnel;
  vec3 c = glass;
  if (fill > 0.0 && p.y <= level) {
    float depth = clamp((level - p.y) * 0.6, 0.0, 1.0);
    c = uLiquid.rgb * (0.55 + 0.7 * diff) * (1.0 - 0.35 * depth) + uLiquid.rgb * fresnel * 0.4;
    alpha = 1.0;
  }
  float surface = fill > 0.0 && fill < 1.0 ? 1.0 - smoothstep(0.0, 0.05, abs(p.y - level)) : 0.0;
  c += vec3(0.55, 0.85, 1.0) * surface * 0.6;
  vec3 H = normalize(L + vec3(0.0, 0.0, 1.0));
  c += vec3(1.0) * pow(max(dot(n, H), 0.0), 48.0) * 0.9;
  c = mix(c, vec3(1.0), clamp(uFlash, 0.0, 1.0) * 0.6);
  fragColor = vec4(c * vColor.rgb, alpha * rim * vColor.a);
  if (fragColor.a < 0.002) discard;
}
)";

// Coverage of a procedural sprite shape at a point in [-1, 1]^2 (aspect-corrected
// by the caller): 0 outside, 1 in the main colour, 2 in the second colour.
int ShapeAt(const std::string& kind, float x, float y, float aspect) {
  // Only the rounded rectangles further down use the aspect. The other shapes are tested in the
  // square -1 to 1 and stretch with the sprite, so a circle on a wide sprite becomes an ellipse.
  // Positive y is up.
  const float ax = std::fabs(x), ay = std::fabs(y);
  if (kind == "circle") return x * x + y * y <= 1 ? 1 : 0;
  if (kind == "ring") {
    float r = std::sqrt(x * x + y * y);
    return r <= 1 && r >= 0.72f ? 1 : 0;
  }
  if (kind == "coin") {
    float r = std::sqrt(x * x + y * y);
    if (r > 1) return 0;
    return r > 0.62f && r < 0.74f ? 2 : 1;
  }
  if (kind == "diamond") return ax + ay <= 1 ? 1 : 0;
  // The half-width shrinks from 1 at the base, y = -1, to 0 at the tip, y = 1.
  if (kind == "triangle") return y >= -1 && ax <= (1 - y) * 0.5f ? 1 : 0;
  if (kind == "heart") {
    // The scale and shift fit the implicit heart curve into the square: its lower tip lies at hy =
    // -1, which is y = -1 here.
    float hx = x * 1.15f, hy = y * 1.15f + 0.15f;
    float a = hx * hx + hy * hy - 1;
    return a * a * a - hx * hx * hy * hy * hy <= 0 ? 1 : 0;
  }
  if (kind == "star") {
    // Five points, one up: inside when the polar radius is under the star's edge.
    float ang = std::atan2(x, y);
    // atan2 gets x first, so angle 0 points up and the points repeat every 72 degrees. At a point
    // a ends as 1 and the edge is 0.45 / 0.45 = 1; halfway between, at 36 degrees, a is 0 and the
    // edge falls to 0.45.
    float r = std::sqrt(x * x + y * y);
    float seg = 2 * Mathf::PI / 5;
    float a = std::fmod(std::fabs(ang), seg) / seg;  // 0 at a point, 0.5 between
    a = std::fabs(a - 0.5f) * 2;                      // 1 at a point, 0 between
    float inner = 0.45f;
    float edge = inner / (1 - (1 - inner) * a);       // straight-ish edges
    return r <= std::min(1.0f, edge) ? 1 : 0;
  }
  if (kind == "chest") {
    if (ax > 0.95f || ay > 0.8f) return 0;
    if (ax < 0.1f && y < 0.35f && y > -0.1f) return 2;  // the lock
    return y > 0.2f ? 2 : 1;
  }
  // Rounded rectangles, measured in half-heights so corners stay round at any aspect.
  float corner = kind == "bar" ? 1.0f : kind == "roundrect" ? 0.35f : 0.0f;
  if (corner <= 0) return 1;  // "rect" and unknown kinds fill the rectangle
  // Distances are in half-heights. A "bar" of aspect 4 has r = 1, so its straight part reaches |x|
  // = 0.75 and half circles close the ends; a narrow one takes its radius from the width instead.
  const float hx = aspect, hy = 1;
  const float r = corner * std::min(hx, hy);
  // How far the point lies beyond the inner rectangle on each axis. Both are 0 inside it, so only
  // points near a corner can fail the circle test.
  float qx = std::max(ax * hx - (hx - r), 0.0f), qy = std::max(ay * hy - (hy - r), 0.0f);
  return qx * qx + qy * qy <= r * r ? 1 : 0;
}

}  // namespace

// Draws a sprite's shape into a new texture, row 0 at the bottom. Plain rectangles need a single
// texel, which the quad stretches; they ignore the second colour.
std::shared_ptr<Texture> UIPass::RasteriseSprite(const Sprite& s) {
  if (s.kind == "rect" || s.kind.empty()) {
    auto t = std::make_shared<Texture>(1, 1);
    auto to8 = [](float v) { return uint8_t(std::lround(Mathf::Clamp01(v) * 255)); };
    t->pixels() = {to8(s.color.r), to8(s.color.g), to8(s.color.b), to8(s.color.a)};
    return t;
  }
  float w = std::max(1.0f, s.size.x), h = std::max(1.0f, s.size.y);
  // The longer side is held to 256 texels and the shape is never enlarged: 512 x 128 gives k = 0.5
  // and a 256 x 64 texture. Each side gets at least 4 texels, which can alter the proportions of
  // very thin sprites.
  float k = std::min(1.0f, 256.0f / std::max(w, h));
  int tw = std::max(4, int(std::lround(w * k))), th = std::max(4, int(std::lround(h * k)));
  auto t = std::make_shared<Texture>(tw, th);
  auto& px = t->pixels();
  const float aspect = w / h;
  const int ss = 4;  // supersamples per axis for smooth edges
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      float c1 = 0, c2 = 0;
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          float fx = ((x + (sx + 0.5f) / ss) / tw) * 2 - 1;
          float fy = ((y + (sy + 0.5f) / ss) / th) * 2 - 1;
          int v = ShapeAt(s.kind, fx, fy, aspect);
          if (v == 1) c1 += 1;
          if (v == 2) c2 += 1;
        }
      float n = float(ss * ss);
      // Coverage goes into alpha only, and the colour is mixed from the covered samples alone, so
      // edges do not darken. With 6 samples in the main colour, 2 in the second and 8 outside,
      // cover is 0.5 and mix2 is 0.25. Uncovered texels keep the main colour at alpha 0, which
      // gives linear filtering a matching colour to blend with.
      float cover = (c1 + c2) / n;
      float mix2 = c1 + c2 > 0 ? c2 / (c1 + c2) : 0;
      Color c = Color::Lerp(s.color, s.color2, mix2);
      uint8_t* p = px.data() + (size_t(y) * tw + x) * 4;
      p[0] = uint8_t(std::lround(Mathf::Clamp01(c.r) * 255));
      p[1] = uint8_t(std::lround(Mathf::Clamp01(c.g) * 255));
      p[2] = uint8_t(std::lround(Mathf::Clamp01(c.b) * 255));
      p[3] = uint8_t(std::lround(Mathf::Clamp01(c.a * cover) * 255));
    }
  return t;
}

// Needs a current GL context. ready_ is set only once both programs and the buffers exist; if the
// second program fails, the first is deleted again so that nothing is left behind.
bool UIPass::Init(bool gles) {
  std::string log;
  program_ = BuildProgram(gles, kUIVertex, kUIFragment, "", log);
  if (!program_) {
    Logger::Error("render: UI shader failed: " + log);
    return false;
  }
  locProj_ = gl::GetUniformLocation(program_, "uProj");
  locTex_ = gl::GetUniformLocation(program_, "uTex");
  locAlphaTex_ = gl::GetUniformLocation(program_, "uAlphaTex");
  energyProgram_ = BuildProgram(gles, kUIVertex, kEnergyFragment, "", log);
  if (!energyProgram_) {
    Logger::Error("render: UI energy shader failed: " + log);
    gl::DeleteProgram(program_);
    return false;
  }
  locEnergyProj_ = gl::GetUniformLocation(energyProgram_, "uProj");
  locEnergyLiquid_ = gl::GetUniformLocation(energyProgram_, "uLiquid");
  locEnergyFill_ = gl::GetUniformLocation(energyProgram_, "uFill");
  locEnergyFlash_ = gl::GetUniformLocation(energyProgram_, "uFlash");
  locEnergyTime_ = gl::GetUniformLocation(energyProgram_, "uTime");
  gl::GenVertexArrays(1, &vao_);
  gl::GenBuffers(1, &vbo_);
  gl::GenBuffers(1, &ibo_);
  // The vertex array records the index buffer binding and the attribute layout, so both must be
  // set while it is bound. The attribute numbers match the locations in kUIVertex. No storage is
  // allocated here; Flush does that when it first needs it.
  gl::BindVertexArray(vao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vert), reinterpret_cast<void*>(offsetof(Vert, x)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vert), reinterpret_cast<void*>(offsetof(Vert, u)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vert), reinterpret_cast<void*>(offsetof(Vert, r)));
  gl::BindVertexArray(0);
  verts_.reserve(4096);
  indices_.reserve(6144);
  white_ = Texture::White();
  ready_ = true;
  // UI layout measures with the glyphs the renderer draws.
  TextMetrics::SetProvider([](uint32_t cp, float size) {
    Font* f = Font::Default();
    if (!f) return size * 0.5f;
    return f->Get(cp).advance * size / float(f->pixelSize());
  });
  return true;
}

void UIPass::Shutdown() {
  // Makes a second call, or one after a failed Init, do nothing. The context must still be
  // current, since GL objects are deleted below.
  if (!ready_) return;
  gl::DeleteProgram(program_);
  gl::DeleteProgram(energyProgram_);
  gl::DeleteVertexArrays(1, &vao_);
  gl::DeleteBuffers(1, &vbo_);
  gl::DeleteBuffers(1, &ibo_);
  sprites_.clear();
  ready_ = false;
  // Stops layout from measuring through the provider that Init installed.
  TextMetrics::SetProvider(nullptr);
}

// Returns the texture for a sprite and the part of it to show. The pointer is borrowed: the cache
// entry, or white_ when there is no sprite, keeps the texture alive.
Texture* UIPass::SpriteTexture(const Sprite* s, UVRect& uv) {
  uv = {};
  if (!s) return white_.get();
  auto it = sprites_.find(s);
  // The key is an address, which a later sprite may reuse, so name and atlas must match as well.
  // Other fields are not compared: a changed colour or kind under the same name keeps the cached
  // picture.
  if (it != sprites_.end() && it->second.name == s->name && it->second.atlas == s->atlas && it->second.texture) {
    uv = it->second.uv;
    return it->second.texture.get();
  }
  CachedSprite c{s->name, s->atlas, nullptr, {}};
  if (!s->file.empty()) c.texture = Texture::LoadAsset(s->file);
  if (c.texture && s->rect.width > 0 && s->rect.height > 0) {
    // A packed page: drawn small as often as large, so it gets mipmaps. Rows
    // are stored bottom-up, the rectangle counts from the top.
    c.texture->mipmaps = true;
    // On a page 1000 texels high, a rectangle at y = 100 with height 50 spans v from 0.85 to 0.9.
    // The order is left, bottom, right, top.
    const float tw = float(c.texture->width()), th = float(c.texture->height());
    c.uv = {s->rect.x / tw, 1 - (s->rect.y + s->rect.height) / th, (s->rect.x + s->rect.width) / tw, 1 - s->rect.y / th};
  }
  // A file that is missing or cannot be decoded falls back to the drawn shape. The result is
  // cached too, so the load is not tried again every frame.
  if (!c.texture) c.texture = RasteriseSprite(*s);
  if (!c.texture) c.texture = white_;
  Texture* t = c.texture.get();
  uv = c.uv;
  sprites_[s] = std::move(c);
  return t;
}

// Draws all that has been gathered with one texture and empties the arrays. The caller must have
// bound the right program and set the scissor for these quads; an empty batch costs neither an
// upload nor a draw call.
void UIPass::Flush(Texture* tex, int& drawCalls, int& uploads, bool spriteProgram) {
  if (indices_.empty()) return;
  // Must come before the bind: a new texture has no GL name until it is uploaded, and an atlas may
  // have gained glyphs since its last upload.
  UploadTexture(*tex, uploads);
  gl::BindTexture(GL_TEXTURE_2D, tex->gpuTexture);
  // The location is the sprite program's: another program's uniform may sit there.
  if (spriteProgram) gl::Uniform1f(locAlphaTex_, tex->format() == Texture::Format::Alpha8 ? 1.0f : 0.0f);
  gl::BindVertexArray(vao_);
  // The vertex array does not hold the GL_ARRAY_BUFFER binding, so the upload below needs it set
  // explicitly. The index buffer comes with the vertex array.
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t vb = verts_.size() * sizeof(Vert), ib = indices_.size() * sizeof(uint32_t);
  if (vb > vboCapacity_) {
    // Growing to at least twice the old capacity keeps reallocations rare when batches get larger
    // step by step. BufferData only reserves the space; the data follows through BufferSubData.
    vboCapacity_ = std::max(vb, vboCapacity_ * 2);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboCapacity_), nullptr, GL_STREAM_DRAW);
  }
  if (ib > iboCapacity_) {
    iboCapacity_ = std::max(ib, iboCapacity_ * 2);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(iboCapacity_), nullptr, GL_STREAM_DRAW);
  }
  gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), verts_.data());
  gl::BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ib), indices_.data());
  gl::DrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_INT, nullptr);
  ++drawCalls;
  // clear() keeps the vectors' memory for the next batch. The emptied arrays also let Quad and
  // RadialFill number their vertices from 0 again.
  verts_.clear();
  indices_.clear();
}

namespace {

// A point of the item's rectangle from unit coordinates (s right, t up).
struct Frame {
  // ds and dt are whole edges of the item as vectors, not lengths, so quads built from unit
  // coordinates follow a rotated or scaled item.
  Vector2 o, ds, dt;
  Vector2 At(float s, float t) const { return o + ds * s + dt * t; }
};

void Quad(std::vector<UIPass::Vert>& v, std::vector<uint32_t>& idx, Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3,
          float u0, float v0, float u1, float v1, const Color& c) {
  // p0 bottom-left, p1 top-left, p2 top-right, p3 bottom-right.
  uint32_t b = uint32_t(v.size());
  // Indices are relative to b, the vertex count before these four, so quads can be appended to a
  // batch in progress. The two triangles share the diagonal from p0 to p2.
  v.push_back({p0.x, p0.y, u0, v0, c.r, c.g, c.b, c.a});
  v.push_back({p1.x, p1.y, u0, v1, c.r, c.g, c.b, c.a});
  v.push_back({p2.x, p2.y, u1, v1, c.r, c.g, c.b, c.a});
  v.push_back({p3.x, p3.y, u1, v0, c.r, c.g, c.b, c.a});
  idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

void RectQuad(std::vector<UIPass::Vert>& v, std::vector<uint32_t>& idx, const Frame& f, float s0, float t0, float s1,
              float t1, float u0, float v0, float u1, float v1, const Color& c) {
  Quad(v, idx, f.At(s0, t0), f.At(s0, t1), f.At(s1, t1), f.At(s1, t0), u0, v0, u1, v1, c);
}

// Where a ray from `c` at angle `a` leaves the unit square.
Vector2 ToEdge(Vector2 c, float a) {
  // The nearest side ahead of the ray wins. Directions almost parallel to a side skip it, which
  // avoids dividing by a value near zero. From the centre at angle 0 only the right side counts: t
  // = 0.5 and the result is (1, 0.5).
  float dx = std::cos(a), dy = std::sin(a), t = 1e9f;
  if (dx > 1e-6f) t = std::min(t, (1 - c.x) / dx);
  if (dx < -1e-6f) t = std::min(t, -c.x / dx);
  if (dy > 1e-6f) t = std::min(t, (1 - c.y) / dy);
  if (dy < -1e-6f) t = std::min(t, -c.y / dy);
  return {c.x + dx * t, c.y + dy * t};
}

// Adds a triangle fan from a centre to points on the edge of the unit square. Positions and
// texture coordinates come from the same unit point, so a partial fill crops the picture rather
// than squeezing it. Angles are measured in the unit square, before the item's proportions apply.
void RadialFill(std::vector<UIPass::Vert>& v, std::vector<uint32_t>& idx, const Frame& f, const UIDrawItem& it,
                const UIPass::UVRect& uv) {
  Vector2 c{0.5f, 0.5f};
  float start = 0, total = 2 * Mathf::PI;
  const float q = 0.5f * Mathf::PI;
  if (it.fillMethod == FillMethod::Radial360) {
    // For a full circle, origins 0 to 3 start at the bottom, right, top and left. The mask keeps
    // the index inside the table.
    const float starts[4] = {-q, 0, q, 2 * q};
    start = starts[it.fillOrigin & 3];
  } else if (it.fillMethod == FillMethod::Radial180) {
    total = Mathf::PI;
    const Vector2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    const float starts[4] = {Mathf::PI, q, 0, -q};
    c = centres[it.fillOrigin & 3];
    start = starts[it.fillOrigin & 3];
  } else {
    total = q;
    const Vector2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const float starts[4] = {q, 0, -q, Mathf::PI};
    c = centres[it.fillOrigin & 3];
    start = starts[it.fillOrigin & 3];
  }
  float sweep = total * Mathf::Clamp01(it.fillAmount) * (it.fillClockwise ? -1.0f : 1.0f);
  if (it.fillMethod != FillMethod::Radial360 && it.fillClockwise) start += total;  // sweep back over the span
  if (std::fabs(sweep) < 1e-5f) return;
  // A full turn takes 64 steps. A quarter of it takes 16 steps of 5.625 degrees, so a quarter that
  // starts at a side's middle has its eighth step exactly on the corner.
  const int steps = std::max(4, int(std::fabs(sweep) / (2 * Mathf::PI) * 64));
  uint32_t centre = uint32_t(v.size());
  Vector2 pc = f.At(c.x, c.y);
  v.push_back({pc.x, pc.y, uv.U(c.x), uv.V(c.y), it.color.r, it.color.g, it.color.b, it.color.a});
  for (int i = 0; i <= steps; ++i) {
    Vector2 e = ToEdge(c, start + sweep * i / steps);
    Vector2 p = f.At(e.x, e.y);
    v.push_back({p.x, p.y, uv.U(e.x), uv.V(e.y), it.color.r, it.color.g, it.color.b, it.color.a});
    // Edge point i is stored at centre + 1 + i, so each triangle joins the centre, the previous
    // edge point and this one. The first point has no predecessor and adds no triangle.
    if (i > 0) idx.insert(idx.end(), {centre, centre + i, centre + i + 1});
  }
}

}  // namespace

// Expects program_ to be bound and the arrays to be empty, since Flush draws everything in them;
// Draw flushes its batch beforehand. The cast relies on Draw having checked customKind.
void UIPass::DrawMaterialImage(const UIDrawItem& it, const float* proj, int& drawCalls, int& uploads) {
  const auto* image = static_cast<const MaterialImage*>(it.customData);
  const Material* m = image->sharedMaterial().get();
  if (!m) return;
  const Frame f{it.screen[0], it.screen[3] - it.screen[0], it.screen[1] - it.screen[0]};
  if (m->shader != ShaderKind::Energy) {
    // Without a shader of its own: the rectangle in the material's colour.
    const Color c{it.color.r * m->color.r, it.color.g * m->color.g, it.color.b * m->color.b, it.color.a * m->color.a};
    RectQuad(verts_, indices_, f, 0, 0, 1, 1, 0, 0, 1, 1, c);
    Flush(white_.get(), drawCalls, uploads);
    return;
  }
  RectQuad(verts_, indices_, f, 0, 0, 1, 1, 0, 0, 1, 1, it.color);
  gl::UseProgram(energyProgram_);
  gl::UniformMatrix4fv(locEnergyProj_, 1, GL_FALSE, proj);
  gl::Uniform4f(locEnergyLiquid_, m->color.r, m->color.g, m->color.b, m->color.a);
  gl::Uniform1f(locEnergyFill_, m->GetFloat("_EnergyValue"));
  gl::Uniform1f(locEnergyFlash_, m->GetFloat("_AnimLerp"));
  gl::Uniform1f(locEnergyTime_, Time::time());
  // The energy shader samples no texture; white_ is passed because Flush binds one in every case.
  // The false keeps Flush from writing uAlphaTex while this program is bound.
  Flush(white_.get(), drawCalls, uploads, false);
  // Draw binds the sprite program only once, before its loop, so it has to be restored here for
  // the items that follow.
  gl::UseProgram(program_);
}

int UIPass::Draw(const Camera* camera, const Letterbox& box, int& drawCalls, int& uploads) {
  if (!ready_) return 0;
  const auto& items = UISystem::Get().drawList();
  int drawn = 0;
  bool any = false;
  // A camera without UI items returns before any GL state is touched.
  for (const UIDrawItem& it : items)
    if (it.camera == camera) {
      any = true;
      break;
    }
  if (!any) return 0;

  gl::UseProgram(program_);
  gl::Uniform1i(locTex_, 0);
  // Design pixels to clip space.
  const float proj[16] = {2.0f / Screen::width, 0, 0, 0, 0, 2.0f / Screen::height, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
  gl::UniformMatrix4fv(locProj_, 1, GL_FALSE, proj);
  gl::Disable(GL_DEPTH_TEST);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  // Colour blends as usual, while alpha adds up as coverage: 0.5 drawn over 0.5 leaves 0.75 in the
  // target, not 0.5.
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::Viewport(box.x, box.y, box.width, box.height);

  Texture* batchTex = nullptr;
  bool batchClipped = false;
  Rect batchClip{};
  auto setScissor = [&](bool clipped, const Rect& r) {
    if (!clipped) {
      gl::Scissor(box.x, box.y, box.width, box.height);
      return;
    }
    // Clip rectangles are in design pixels. Rounding outwards keeps partly covered pixels: at
    // scale 1.5, x = 3 and width 5 span 4.5 to 12, so the scissor runs from 4 to 12. The width and
    // height are held at 0 or more because GL rejects negative ones.
    int x0 = box.x + int(std::floor(r.x * box.scale)), y0 = box.y + int(std::floor(r.y * box.scale));
    int x1 = box.x + int(std::ceil((r.x + r.width) * box.scale)), y1 = box.y + int(std::ceil((r.y + r.height) * box.scale));
    gl::Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  };
  // Matches batchClipped = false above. From here on batchClipped and batchClip describe the
  // scissor in force, so it is only set again when an item differs.
  setScissor(false, {});
  Font* font = Font::Default();

  for (const UIDrawItem& it : items) {
    if (it.camera != camera || it.color.a <= 0.001f) continue;
    if (it.kind == UIDrawItem::Kind::Custom) {
      if (it.customKind != MaterialImage::kCustomKind || !it.customData) continue;
      // The pending quads come earlier in the list and must be drawn first, under the scissor they
      // were gathered for. Clearing batchTex makes the next ordinary item start a new batch.
      if (batchTex) Flush(batchTex, drawCalls, uploads);
      batchTex = nullptr;
      if (it.clipped != batchClipped || (it.clipped && !(it.clip == batchClip))) setScissor(it.clipped, it.clip);
      batchClipped = it.clipped;
      batchClip = it.clip;
      DrawMaterialImage(it, proj, drawCalls, uploads);
      ++drawn;
      continue;
    }
    Texture* tex;
    UVRect uv;
    if (it.kind == UIDrawItem::Kind::Text) {
      if (!font || !it.text || !it.lines) continue;
      tex = font->atlas().get();
    } else {
      tex = SpriteTexture(it.sprite, uv);
    }
    if (tex != batchTex || it.clipped != batchClipped || (it.clipped && !(it.clip == batchClip))) {
      // Flush before changing the scissor: the gathered quads still belong to the old clip
      // rectangle. Items stay in list order, so a texture that returns later starts another batch.
      if (batchTex) Flush(batchTex, drawCalls, uploads);
      if (it.clipped != batchClipped || (it.clipped && !(it.clip == batchClip))) setScissor(it.clipped, it.clip);
      batchTex = tex;
      batchClipped = it.clipped;
      batchClip = it.clip;
    }
    ++drawn;
    const Frame f{it.screen[0], it.screen[3] - it.screen[0], it.screen[1] - it.screen[0]};
    if (it.kind == UIDrawItem::Kind::Image) {
      const Sprite* s = it.sprite;
      if (it.imageType == ImageType::Filled && it.fillMethod != FillMethod::Horizontal &&
          it.fillMethod != FillMethod::Vertical) {
        RadialFill(verts_, indices_, f, it, uv);
      } else if (it.imageType == ImageType::Filled) {
        float a = Mathf::Clamp01(it.fillAmount);
        // Origin 1 fills from the right or the top, other origins from the left or the bottom.
        // With a = 0.3 and horizontal origin 1, s runs from 0.7 to 1 and the texture coordinates
        // cover the same part.
        float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
        if (it.fillMethod == FillMethod::Horizontal)
          (it.fillOrigin == 1 ? s0 : s1) = it.fillOrigin == 1 ? 1 - a : a;
        else
          (it.fillOrigin == 1 ? t0 : t1) = it.fillOrigin == 1 ? 1 - a : a;
        if (a > 0) RectQuad(verts_, indices_, f, s0, t0, s1, t1, uv.U(s0), uv.V(t0), uv.U(s1), uv.V(t1), it.color);
      } else if (it.imageType == ImageType::Sliced && s && (s->border.x + s->border.y + s->border.z + s->border.w) > 0) {
        float rw = std::max(1.0f, Vector2::Distance(it.screen[0], it.screen[3]));
        float rh = std::max(1.0f, Vector2::Distance(it.screen[0], it.screen[1]));
        float l = s->border.x, b = s->border.y, r = s->border.z, t = s->border.w;
        // Borders shrink together when the rectangle cannot hold them: left and right of 40 each
        // in a width of 60 give fit = 0.75, so both become 30 and the middle column has no width.
        float fit = std::min({1.0f, rw / std::max(1e-3f, l + r), rh / std::max(1e-3f, b + t)});
        const float ss[4] = {0, l * fit / rw, 1 - r * fit / rw, 1};
        const float ts[4] = {0, b * fit / rh, 1 - t * fit / rh, 1};
        // Screen cuts use the fitted borders, texture cuts the full ones over the sprite's size.
        // Corners therefore show their whole artwork even when shrunk, while the middle pieces
        // stretch to fill the rest.
        const float us[4] = {0, l / s->size.x, 1 - r / s->size.x, 1};
        const float vs[4] = {0, b / s->size.y, 1 - t / s->size.y, 1};
        for (int yi = 0; yi < 3; ++yi)
          for (int xi = 0; xi < 3; ++xi)
            RectQuad(verts_, indices_, f, ss[xi], ts[yi], ss[xi + 1], ts[yi + 1], uv.U(us[xi]), uv.V(vs[yi]),
                     uv.U(us[xi + 1]), uv.V(vs[yi + 1]), it.color);
      } else {
        float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
        if (it.preserveAspect && s && s->size.x > 0 && s->size.y > 0) {
          float rw = Vector2::Distance(it.screen[0], it.screen[3]), rh = Vector2::Distance(it.screen[0], it.screen[1]);
          // Fits the sprite inside the rectangle, centred. A 2:1 sprite in 400 x 100 has want = 2
          // and have = 4, so k = 0.5 and s runs from 0.25 to 0.75, which is 200 x 100. A rectangle
          // without height is left as it is.
          float want = s->size.x / s->size.y, have = rh > 0 ? rw / rh : want;
          if (have > want) {
            float k = want / have;
            s0 = 0.5f - k * 0.5f;
            s1 = 0.5f + k * 0.5f;
          } else if (have < want) {
            float k = have / want;
            t0 = 0.5f - k * 0.5f;
            t1 = 0.5f + k * 0.5f;
          }
        }
        RectQuad(verts_, indices_, f, s0, t0, s1, t1, uv.u0, uv.v0, uv.u1, uv.v1, it.color);
      }
      continue;
    }
    // Text: lines laid out by the UI, glyphs placed in the rectangle's frame.
    float rw = std::max(1e-3f, Vector2::Distance(it.screen[0], it.screen[3]));
    float rh = std::max(1e-3f, Vector2::Distance(it.screen[0], it.screen[1]));
    // Lines were laid out in the node's own units: a scaled node (a panel popping
    // in, a pressed button) scales its glyphs with it.
    const float scale = it.layoutSize.x > 0 ? rw / it.layoutSize.x : 1.0f;
    // Turns atlas pixels into design pixels: font size 32 with an atlas size of 64 and scale 1
    // gives 0.5.
    const float k = it.fontSize * scale / float(font->pixelSize());
    const float lineH = (it.lineHeight > 0 ? it.lineHeight : it.fontSize * 1.2f) * scale;
    const int nLines = int(it.lines->size());
    const float blockH = lineH * nLines;
    // The alignment counts row by row from the top left, so 5 is column 2, row 1: right and
    // middle.
    int col = int(it.alignment) % 3, row = int(it.alignment) / 3;
    // Heights run up from the rectangle's bottom. With rh = 100 and two lines of 30, a middle
    // block has its top at 80 and its bottom at 20.
    float top = row == 0 ? rh : (row == 1 ? (rh + blockH) * 0.5f : blockH);
    const std::string& text = *it.text;
    for (int li = 0; li < nLines; ++li) {
      const TextLine& line = (*it.lines)[li];
      const float lineW = line.width * scale;
      float x = col == 0 ? 0 : (col == 1 ? (rw - lineW) * 0.5f : rw - lineW);
      float lineTop = top - li * lineH;
      // Keeps a line's range inside the text, should the stored lines reach past its end.
      size_t end = std::min<size_t>(text.size(), size_t(line.begin) + line.length);
      for (size_t i = line.begin; i < end;) {
        uint32_t cp = NextCodepoint(text, i);
        const Glyph& g = font->Get(cp);
        // Glyphs without a picture, such as spaces, only move x on.
        if (g.width > 0) {
          float gh = g.height * k;
          // Centres the glyph's cell in the line's height. Dividing by rw and rh below turns the
          // positions into unit coordinates, so text turns with its item.
          float y1 = lineTop - (lineH - gh) * 0.5f, y0 = y1 - gh;
          float x0 = x, x1 = x + g.width * k;
          RectQuad(verts_, indices_, f, x0 / rw, y0 / rh, x1 / rw, y1 / rh, g.u0, g.v0, g.u1, g.v1, it.color);
        }
        x += g.advance * k;
      }
    }
    // Glyphs added above may have grown the atlas: upload before drawing.
  }
  // The last batch has no following item to trigger its flush.
  if (batchTex) Flush(batchTex, drawCalls, uploads);
  gl::Scissor(box.x, box.y, box.width, box.height);
  // Depth writes and the depth test are switched on again and the scissor covers the whole
  // letterbox, but blending stays on and culling off for whatever is drawn next. The result counts
  // the items taken from the list, not the draw calls.
  gl::DepthMask(GL_TRUE);
  gl::Enable(GL_DEPTH_TEST);
  return drawn;
}

}  // namespace tt
