/*
 * Keeps the lists of live renderers and lights, works out what a renderer draws and where, and
 * builds components from JSON. Text is laid out lazily: setters just change fields, and drawMesh()
 * rebuilds the quads when something differs from the last build. LinkRenderComponents() registers
 * the factories, which fill an error string and return null on failure. Meshes and inline
 * materials pass through caches of weak pointers keyed by their description, so equal descriptions
 * share one object for as long as somebody uses it.
 */
#include "engine/render/Components.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/render/Font.h"
#include "engine/render/MaterialImage.h"
#include "engine/scene/ComponentRegistry.h"

namespace tt {

namespace {
// Built on first use, so it exists whenever the first constructor needs it. The pointers don't
// own: constructors add them and destructors take them out.
std::vector<Renderer*>& Renderers() {
  static std::vector<Renderer*> r;
  return r;
}
std::vector<Light*>& Lights() {
  static std::vector<Light*> l;
  return l;
}
}  // namespace

// ---- Light ----

Light::Light() { Lights().push_back(this); }
Light::~Light() { std::erase(Lights(), this); }
// The earliest constructed light that is active wins; when it is disabled, the next active one
// takes over. Null when there is none.
Light* Light::Main() {
  for (Light* l : Lights())
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

// Returns a reference, so callers change the setting by assigning to it.
Color& RenderSettings::ambientSky() {
  static ResettableStatic<Color> c{Color{0.50f, 0.53f, 0.62f, 1}};
  return c.get();
}
Color& RenderSettings::ambientGround() {
  static ResettableStatic<Color> c{Color{0.30f, 0.28f, 0.30f, 1}};
  return c.get();
}

// ---- Renderer ----

Renderer::Renderer() { Renderers().push_back(this); }
Renderer::~Renderer() { std::erase(Renderers(), this); }
// This is the live list itself: creating or destroying a renderer while iterating over it
// invalidates the iteration.
const std::vector<Renderer*>& Renderer::All() { return Renderers(); }

// Blends from the previous pose at alpha 0 to the current one at 1. A pose recorded on the
// renderer itself takes precedence over the transform's own interpolation; scale is then taken as
// it is now, without blending.
Matrix4 Renderer::drawMatrix(float alpha) const {
  const Transform* t = transform();
  // Needed because LerpUnclamped would run past either pose for values outside 0 to 1.
  alpha = Mathf::Clamp01(alpha);
  if (hasPreviousPose)
    return Matrix4::TRS(Vector3::LerpUnclamped(previousPosition, t->position(), alpha),
                        Quaternion::Slerp(previousRotation, t->rotation(), alpha), t->lossyScale());
  return t->InterpolatedLocalToWorldMatrix(alpha);
}

Matrix4 Renderer::drawMatrix() const { return drawMatrix(Engine::Get().fixedStepAlpha()); }

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
  material_ = std::move(m);
  // Marks the material as shared again, so the next material() call clones it before anyone
  // changes it.
  ownsMaterial_ = false;
}

// Gives this renderer a private material on first use, so changes through the pointer don't reach
// others sharing the old one. Later calls return the same copy until setSharedMaterial() replaces
// it.
Material* Renderer::material() {
  if (!ownsMaterial_) {
    material_ = material_ ? material_->Clone() : std::make_shared<Material>();
    ownsMaterial_ = true;
  }
  return material_.get();
}

Mesh* MeshRenderer::drawMesh() {
  MeshFilter* f = filter_.get();
  // The filter found last time is reused while it still sits on this object; otherwise it is
  // looked up again.
  if (!f || f->gameObject() != gameObject()) {
    f = gameObject()->GetComponent<MeshFilter>();
    filter_ = f;
  }
  return f && f->mesh ? f->mesh.get() : nullptr;
}

// ---- TextMesh ----

namespace {
// One material for every text without its own, so their draws batch.
struct DefaultTextMaterial : Singleton<DefaultTextMaterial> {
  std::shared_ptr<Material> material;
};
}  // namespace

TextMesh::TextMesh() {
  auto& d = DefaultTextMaterial::Instance();
  // The first text creates the shared material; later ones pick it up. A change made to it
  // directly would show in every text still using it.
  if (!d.material) {
    d.material = std::make_shared<Material>(ShaderKind::Text);
    d.material->name = "Font Material";
  }
  setSharedMaterial(d.material);
}

void TextMesh::setText(std::string_view t) {
  // Marks nothing as dirty: Rebuild() finds the change by comparing with builtText_.
  if (t != text_) text_.assign(t);
}

Mesh* TextMesh::drawMesh() {
  Rebuild();
  // Null tells the caller there is nothing to draw, as for an empty text.
  return mesh_.indices.empty() ? nullptr : &mesh_;
}

void TextMesh::Rebuild() {
  Font* font = Font::Default();
  if (!font) return;
  Color blockColor;
  // The colour travels in the property block and not in the vertices, so a new colour needs no new
  // mesh. That is why this comes before the early return.
  if (!propertyBlock().TryGetColor("_Color", blockColor) || !(blockColor == color)) propertyBlock().SetColor("_Color", color);
  // Lists every input of the layout; a new one must be added here and to the copies below, or
  // changing it would leave the old mesh. The generation is included because cached UVs are wrong
  // once the atlas has been cleared.
  if (builtText_ == text_ && builtSize_ == characterSize && builtFontSize_ == fontSize && builtAnchor_ == anchor &&
      builtAlign_ == alignment && builtSpacing_ == lineSpacing && builtGeneration_ == font->distanceGeneration())
    return;
  builtText_ = text_;
  builtSize_ = characterSize;
  builtFontSize_ = fontSize;
  builtAnchor_ = anchor;
  builtAlign_ = alignment;
  builtSpacing_ = lineSpacing;
  ++rebuilds_;

  mesh_.vertices.clear();
  mesh_.indices.clear();
  // Atlas pixels to world units.
  const float k = (fontSize > 0 ? fontSize : 13) * characterSize * 0.1f / font->lineHeight();
  // The font's line height cancels out: with fontSize 0, which counts as 13, and characterSize and
  // lineSpacing of 1, a line step is 1.3 units.
  const float lineStep = font->lineHeight() * lineSpacing * k;

  // First pass: line widths (a glyph lookup may clear the atlas, so look all up
  // before taking any UVs).
  float widths[64];
  int lines = 0;
  float pen = 0;
  for (size_t i = 0; i < text_.size();) {
    uint32_t cp = NextCodepoint(text_, i);
    if (cp == '\n') {
      // Stops at index 62, which leaves the last of the 64 slots for the final line. Widths of
      // lines beyond that are not kept.
      if (lines < 63) widths[lines++] = pen;
      pen = 0;
      continue;
    }
    pen += font->GetDistance(cp).advance * k;
  }
  // The last line has no newline to store its width. "ab\nc" gets here with lines at 1, so its
  // second width goes into slot 1 and lineCount is 2. An empty text counts as one line of width 0.
  widths[lines < 64 ? lines : 63] = pen;
  const int lineCount = std::min(lines + 1, 64);
  float blockW = *std::max_element(widths, widths + lineCount);
  // Three lines take two steps plus one full line height, as spacing applies between lines and not
  // below the last.
  float blockH = lineStep * (lineCount - 1) + font->lineHeight() * k;
  // Recorded after the lookups, since they may clear the atlas and change the generation. Taken
  // earlier, it would be outdated at once and force another rebuild at the next draw.
  builtGeneration_ = font->distanceGeneration();

  // Anchors count row by row from the upper left. MiddleRight is 5, so col is 2 and row is 1: the
  // block ends at x = 0 and is centred on y = 0.
  int col = int(anchor) % 3, row = int(anchor) / 3;
  float originX = col == 0 ? 0 : (col == 1 ? -blockW * 0.5f : -blockW);
  float topY = row == 0 ? 0 : (row == 1 ? blockH * 0.5f : blockH);

  int line = 0;
  auto lineStart = [&](int l) {
    float w = widths[std::min(l, lineCount - 1)];
    float x = originX;
    if (alignment == TextAlignment::Center) x += (blockW - w) * 0.5f;
    if (alignment == TextAlignment::Right) x += blockW - w;
    return x;
  };
  float x = lineStart(0);
  for (size_t i = 0; i < text_.size();) {
    uint32_t cp = NextCodepoint(text_, i);
    if (cp == '\n') {
      x = lineStart(++line);
      continue;
    }
    const Glyph& g = font->GetDistance(cp);
    // A glyph without a width gets no quad but still moves the pen below.
    if (g.width > 0) {
      // The cell reaches `pad` beyond the glyph's box: room for outlines.
      const float pad = g.pad * k;
      // Lines go down from topY, and the padding is added on top so that the glyph itself, not its
      // padded cell, lines up with the text position. x0 is moved left for the same reason.
      float y1 = topY - float(line) * lineStep + pad, y0 = y1 - g.height * k;
      float x0 = x - pad, x1 = x0 + g.width * k;
      uint32_t base = uint32_t(mesh_.vertices.size());
      // Faces -z, towards the camera.
      mesh_.vertices.push_back({x0, y0, 0, 0, 0, -1, g.u0, g.v0});
      mesh_.vertices.push_back({x1, y0, 0, 0, 0, -1, g.u1, g.v0});
      mesh_.vertices.push_back({x1, y1, 0, 0, 0, -1, g.u1, g.v1});
      mesh_.vertices.push_back({x0, y1, 0, 0, 0, -1, g.u0, g.v1});
      // Two triangles with the same winding, sharing the diagonal from the lower left to the upper
      // right corner.
      mesh_.indices.insert(mesh_.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    x += g.advance * k;
  }
  mesh_.MarkChanged();
}

// ---- JSON ----

namespace {

// Single shapes, composed meshes and tinted copies share this map. Their keys can't collide,
// because the latter two start with "parts " and "tinted ", which are not shape names.
struct MeshCache : Singleton<MeshCache> {
  // Weak pointers, so the cache alone keeps no mesh alive. An expired entry stays until the same
  // key is requested again and overwrites it.
  std::map<std::string, std::weak_ptr<Mesh>> byKey;
};

// Inline materials with equal JSON are one material, as a material file is: the
// instances of a template then draw in one batch.
struct InlineMaterialCache : Singleton<InlineMaterialCache> {
  std::map<std::string, std::weak_ptr<Material>> byJson;
};

// A missing key is fine and leaves the caller's default in out; a value of another type is the
// error.
bool Num(const nlohmann::json& j, const char* key, float& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_number()) {
    error = std::string(key) + " must be a number";
    return false;
  }
  out = it->get<float>();
  return true;
}
// Drops the fraction, then clamps to 3..256: 2.9 becomes 2 and then 3, while 1000 becomes 256.
bool Int(const nlohmann::json& j, const char* key, int& out, std::string& error) {
  float f = float(out);
  if (!Num(j, key, f, error)) return false;
  out = std::clamp(int(f), 3, 256);
  return true;
}
// A single number fills all three axes, so "scale": 2 means {2, 2, 2}.
bool Vec3(const nlohmann::json& j, const char* key, Vector3& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (it->is_number()) {
    float s = it->get<float>();
    out = {s, s, s};
    return true;
  }
  if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number()) {
    error = std::string(key) + " must be [x, y, z]";
    return false;
  }
  out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  return true;
}

// A part's "color": its vertex colour, multiplied with the material's.
bool Tint(const nlohmann::json& j, Color& out, std::string& error) {
  auto it = j.find("color");
  if (it == j.end()) return true;
  if (ParseColorValue(*it, out)) return true;
  error = "bad part color " + it->dump();
  return false;
}

// Null has two meanings, which present tells apart: false means no material was given, true means
// the given one failed and error says why.
std::shared_ptr<Material> MaterialProp(const nlohmann::json& props, std::string& error, bool& present) {
  auto it = props.find("material");
  present = it != props.end();
  if (!present) return nullptr;
  if (it->is_string()) {
    auto m = Material::LoadAsset(it->get<std::string>());
    if (!m) error = "material not loaded: " + it->get<std::string>();
    return m;
  }
  auto& cache = InlineMaterialCache::Instance().byJson;
  std::string key = it->dump();
  // An expired entry falls through, and the material is built anew.
  if (auto found = cache.find(key); found != cache.end())
    if (auto m = found->second.lock()) return m;
  auto m = Material::FromJson(*it, error);
  if (m) cache[std::move(key)] = m;
  return m;
}

bool ParseAnchor(const std::string& s, TextAnchor& out) {
  static const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
  // The index becomes the enum value, so the names must stay in the order of TextAnchor.
  for (int i = 0; i < 9; ++i)
    if (s == names[i]) {
      out = TextAnchor(i);
      return true;
    }
  return false;
}

// [[r, y], ...]: at least two points of two numbers each.
bool Profile(const nlohmann::json& p, std::vector<Vector2>& out, std::string& error) {
  auto it = p.find("profile");
  bool ok = it != p.end() && it->is_array() && it->size() >= 2;
  // Stops at the first bad point. out may then hold the points before it, so it is of use to the
  // caller only on success.
  for (size_t i = 0; ok && i < it->size(); ++i) {
    const auto& pt = (*it)[i];
    ok = pt.is_array() && pt.size() == 2 && pt[0].is_number() && pt[1].is_number();
    if (ok) out.push_back({pt[0].get<float>(), pt[1].get<float>()});
  }
  if (!ok) error = "profile must be [[radius, y], ...] with at least two points";
  return ok;
}

}  // namespace

// Reads every parameter whatever the shape, so one of the wrong type fails even where the shape
// ignores it. Nothing is built until all have been read.
std::shared_ptr<Mesh> MeshFromJson(const nlohmann::json& p, std::string& error) {
  std::string shape = p.value("shape", std::string("sphere"));
  float radius = 0.5f, height = 2.0f, tube = 0.15f, corner = 0.1f;
  float radiusTop = 0.0f, ridge = 1.0f, depth = 0.2f, bulge = 0.1f;
  int segments = 32, rings = 16, sides = 12, cornerSegments = 4, points = 5;
  Vector3 size{1, 1, 1};
  if (!Num(p, "radius", radius, error) || !Num(p, "height", height, error) || !Num(p, "tube", tube, error) ||
      !Num(p, "corner", corner, error) || !Int(p, "segments", segments, error) || !Int(p, "rings", rings, error) ||
      !Int(p, "sides", sides, error) || !Int(p, "cornerSegments", cornerSegments, error) ||
      !Vec3(p, "size", size, error) || !Num(p, "radiusTop", radiusTop, error) || !Num(p, "ridge", ridge, error) ||
      !Num(p, "depth", depth, error) || !Num(p, "bulge", bulge, error) || !Int(p, "points", points, error))
    return nullptr;
  // Its default depends on the radius just read: radius 2 gives 1 unless the JSON says otherwise.
  float innerRadius = radius * 0.5f;
  if (!Num(p, "innerRadius", innerRadius, error)) return nullptr;
  std::vector<Vector2> profile;
  if (shape == "lathe" && !Profile(p, profile, error)) return nullptr;
  auto flat = p.find("flat");
  // A "flat" that isn't a boolean counts as false and raises no error.
  const bool faceted = flat != p.end() && flat->is_boolean() && flat->get<bool>();

  char buf[320];
  // The key must hold every value that shapes the mesh; a parameter left out would let different
  // meshes share one entry. Defaults are written too, so {"shape": "sphere"} and the same with
  // "radius": 0.5 find the same mesh.
  std::snprintf(buf, sizeof buf, "%s r%g h%g t%g c%g s%d r%d d%d k%d %g,%g,%g rt%g rg%g dp%g bl%g pt%d ir%g%s",
                shape.c_str(), radius, height, tube, corner, segments, rings, sides, cornerSegments, size.x, size.y,
                size.z, radiusTop, ridge, depth, bulge, points, innerRadius, faceted ? " flat" : "");
  std::string key = buf;
  // A lathe profile may have any number of points, so they are added to the string one by one
  // instead of sharing the fixed buffer.
  for (Vector2 v : profile) {
    std::snprintf(buf, sizeof buf, " %g,%g", v.x, v.y);
    key += buf;
  }
  auto& cache = MeshCache::Instance().byKey;
  if (auto it = cache.find(key); it != cache.end())
    if (auto m = it->second.lock()) return m;
  std::shared_ptr<Mesh> m;
  if (shape == "sphere")
    m = Shapes::Sphere(radius, segments, rings);
  else if (shape == "box" || shape == "cube")
    m = Shapes::Box(size);
  else if (shape == "cylinder")
    m = Shapes::Cylinder(radius, height, segments);
  else if (shape == "capsule")
    m = Shapes::Capsule(radius, height, segments, std::max(2, rings / 2));
  else if (shape == "torus")
    m = Shapes::Torus(radius, tube, segments, sides);
  else if (shape == "roundedBox")
    m = Shapes::RoundedBox(size, corner, cornerSegments);
  else if (shape == "quad")
    m = Shapes::Quad({size.x, size.y});
  else if (shape == "cone")
    m = Shapes::Cone(radius, radiusTop, height, segments);
  else if (shape == "prism")
    m = Shapes::Prism(size, ridge);
  else if (shape == "star")
    m = Shapes::Star(points, radius, innerRadius, depth, bulge);
  else if (shape == "lathe")
    m = Shapes::Lathe(profile, segments);
  else {
    error = "unknown shape \"" + shape + "\"";
    return nullptr;
  }
  // Makes a separate mesh before caching; the " flat" suffix in the key keeps it apart from the
  // smooth one.
  if (faceted) m = Shapes::Faceted(*m);
  cache[key] = m;
  return m;
}

namespace {

// Equal parts make one shared mesh, as equal shapes do, so instances batch.
std::shared_ptr<Mesh> ComposedMesh(const nlohmann::json& parts, std::string& error) {
  if (!parts.is_array() || parts.empty()) {
    error = "parts must be a non-empty array";
    return nullptr;
  }
  auto& cache = MeshCache::Instance().byKey;
  // nlohmann's default object keeps its keys sorted, so the order in which a part's fields were
  // written doesn't matter. The order of the parts does.
  std::string key = "parts " + parts.dump();
  if (auto it = cache.find(key); it != cache.end())
    if (auto m = it->second.lock()) return m;
  auto mesh = std::make_shared<Mesh>();
  for (auto& part : parts) {
    // Each piece comes from the shape cache without its colour; the tint is applied when it is
    // appended, so differently coloured parts can reuse one shape.
    auto piece = MeshFromJson(part, error);
    if (!piece) return nullptr;
    Vector3 pos{}, rot{}, scale{1, 1, 1};
    Color tint = Color::white();
    if (!Vec3(part, "position", pos, error) || !Vec3(part, "rotation", rot, error) || !Vec3(part, "scale", scale, error) ||
        !Tint(part, tint, error))
      return nullptr;
    mesh->Append(*piece, Matrix4::TRS(pos, Quaternion::Euler(rot), scale), tint);
  }
  // Reached once all parts have succeeded, so a half-composed mesh doesn't enter the cache.
  cache[std::move(key)] = mesh;
  return mesh;
}

// One shape, with its "color" tint: a tinted copy shared like the shape (the
// cached shape itself stays white).
std::shared_ptr<Mesh> TintedMesh(const nlohmann::json& p, std::string& error) {
  auto mesh = MeshFromJson(p, error);
  Color tint = Color::white();
  if (!mesh || !Tint(p, tint, error)) return nullptr;
  // White changes nothing, so the shared shape is returned without a copy.
  if (tint == Color::white()) return mesh;
  auto& cache = MeshCache::Instance().byKey;
  std::string key = "tinted " + p.dump();
  if (auto it = cache.find(key); it != cache.end())
    if (auto m = it->second.lock()) return m;
  auto tinted = std::make_shared<Mesh>();
  tinted->Append(*mesh, Matrix4::Identity(), tint);
  cache[std::move(key)] = tinted;
  return tinted;
}

}  // namespace

void LinkRenderComponents() {
  // Makes repeated calls harmless: the factories are registered once.
  static bool done = false;
  if (done) return;
  done = true;
  ComponentRegistry::Register("Mesh", [](GameObject* obj, const nlohmann::json& p, std::string& error) -> Component* {
    // Parts: [{"shape": ..., "position": [..], "rotation": [euler], "scale": [..],
    // "color": "#rrggbb"}] merged into one mesh; a part's colour tints its vertices.
    auto parts = p.find("parts");
    std::shared_ptr<Mesh> mesh = parts != p.end() ? ComposedMesh(*parts, error) : TintedMesh(p, error);
    // Checked before AddComponent, so a bad description leaves the object without a new filter.
    if (!mesh) return nullptr;
    auto* f = obj->AddComponent<MeshFilter>();
    f->mesh = std::move(mesh);
    return f;
  });
  ComponentRegistry::Register("MeshRenderer", [](GameObject* obj, const nlohmann::json& p, std::string& error) -> Component* {
    bool present = false;
    auto m = MaterialProp(p, error, present);
    // A material that was given but failed is an error, while a missing one gets a new default
    // below. That default belongs to this renderer alone.
    if (present && !m) return nullptr;
    auto* r = obj->AddComponent<MeshRenderer>();
    r->setSharedMaterial(m ? m : std::make_shared<Material>());
    r->sortingOrder = p.value("sortingOrder", 0);
    return r;
  });
  ComponentRegistry::Register("MaterialImage", [](GameObject* obj, const nlohmann::json& p, std::string& error) -> Component* {
    bool present = false;
    auto m = MaterialProp(p, error, present);
    if (!m) {
      // Set just for a missing material, so the message MaterialProp gave for a failed one isn't
      // overwritten.
      if (!present) error = "MaterialImage needs a material";
      return nullptr;
    }
    auto* img = obj->AddComponent<MaterialImage>();
    img->setSharedMaterial(std::move(m));
    img->raycastTarget = p.value("raycastTarget", false);
    return img;
  });
  ComponentRegistry::Register("TextMesh", [](GameObject* obj, const nlohmann::json& p, std::string& error) -> Component* {
    bool present = false;
    auto m = MaterialProp(p, error, present);
    if (present && !m) return nullptr;
    if (m && m->shader != ShaderKind::Text) {
      error = "a text's material must use the Text shader";
      return nullptr;
    }
    auto* t = obj->AddComponent<TextMesh>();
    // Without a material of its own, the text keeps the shared one its constructor set.
    if (m) t->setSharedMaterial(std::move(m));
    if (auto it = p.find("text"); it != p.end()) {
      // Integers are accepted as text, so 42 shows as "42". Other types leave the text empty.
      if (it->is_string())
        t->setText(it->get<std::string>());
      else if (it->is_number_integer())
        t->setText(std::to_string(it->get<int64_t>()));
    }
    // From here the values go straight into the component, and problems collect in error until the
    // check at the end. error must therefore be empty on entry, or a valid text would be
    // discarded.
    Num(p, "characterSize", t->characterSize, error);
    Num(p, "lineSpacing", t->lineSpacing, error);
    // Negative sizes become 0, which Rebuild() treats as 13.
    if (auto it = p.find("fontSize"); it != p.end() && it->is_number()) t->fontSize = std::max(0, it->get<int>());
    if (auto it = p.find("color"); it != p.end() && !ParseColorValue(*it, t->color)) error = "bad color";
    if (auto it = p.find("anchor"); it != p.end() && (!it->is_string() || !ParseAnchor(it->get<std::string>(), t->anchor)))
      error = "bad anchor " + it->dump();
    if (auto it = p.find("alignment"); it != p.end() && it->is_string()) {
      std::string a = it->get<std::string>();
      // Any string other than "Left" or "Right" means Center.
      t->alignment = a == "Left" ? TextAlignment::Left : a == "Right" ? TextAlignment::Right : TextAlignment::Center;
    }
    t->sortingOrder = p.value("sortingOrder", 0);
    if (!error.empty()) {
      // The component was already added to the object, so failing here has to remove it as well.
      GameObject::Destroy(t);
      return nullptr;
    }
    return t;
  });
  ComponentRegistry::Register("Light", [](GameObject* obj, const nlohmann::json& p, std::string& error) -> Component* {
    Color c{1.0f, 0.96f, 0.9f, 1};
    float intensity = 1;
    // Colour and intensity are checked before the light is added, since its constructor enters it
    // in the list that Light::Main() searches.
    if (auto it = p.find("color"); it != p.end() && !ParseColorValue(*it, c)) {
      error = "bad color";
      return nullptr;
    }
    if (!Num(p, "intensity", intensity, error)) return nullptr;
    auto* l = obj->AddComponent<Light>();
    l->color = c;
    l->intensity = intensity;
    return l;
  });
}

}  // namespace tt
