/*
 * Turns JSON material files into shared Material objects and stores their named properties.
 * LoadAsset resolves a path, looks in a cache, and on a miss parses the text and hands it to
 * FromJson, which checks each key before storing it and gives up at the first bad one. Properties
 * live in a plain vector searched by name; beside it a small table maps the names the shaders read
 * to vector positions, and it has to be rebuilt whenever entries are added or removed.
 */
#include "engine/core/Json.h"
#include "engine/render/Material.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace tt {

namespace {
// Indexed by ShaderKind, so the order must follow the enum.
constexpr const char* kShaderNames[] = {"Lit", "Unlit", "Transparent", "Additive", "Text", "Energy"};
// Starts at 1, so 0 is not handed out before the counter wraps.
std::atomic<uint32_t> g_nextMaterialId{1};

bool IEquals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}
}  // namespace

// Count and values outside the enum give "?" instead of reading past the table.
const char* ShaderName(ShaderKind k) {
  int i = int(k);
  return i >= 0 && i < int(ShaderKind::Count) ? kShaderNames[i] : "?";
}

bool ParseShaderName(std::string_view name, ShaderKind& out) {
  for (int i = 0; i < int(ShaderKind::Count); ++i)
    if (IEquals(name, kShaderNames[i])) {
      out = ShaderKind(i);
      return true;
    }
  return false;
}

// ---- PropertyList ----

PropertyList::Entry* PropertyList::Find(std::string_view name) {
  for (auto& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}
const PropertyList::Entry* PropertyList::Find(std::string_view name) const {
  for (auto& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}
namespace {
// Same order as KnownProperty. The assert below checks only the number of names, so two swapped
// rows would compile and read each other's values.
constexpr const char* kKnownNames[] = {"_Color",      "_Smoothness", "_Lighting",     "_Fill",         "_EnergyValue",
                                       "_AnimLerp",   "_FaceDilate", "_OutlineWidth", "_OutlineColor"};
static_assert(std::size(kKnownNames) == size_t(KnownProperty::Count));
}  // namespace

// Finds or appends the entry and counts a new version, even if the caller then stores the same
// value. The reference lasts only until the next append, which may move the vector. An existing
// entry keeps its position, so only an append needs the index rebuilt.
PropertyList::Entry& PropertyList::Upsert(std::string_view name) {
  ++version_;
  if (Entry* e = Find(name)) return *e;
  entries_.emplace_back();
  entries_.back().name = std::string(name);
  IndexKnown();
  return entries_.back();
}

// Positions are stored as int8_t, so only the first 127 entries are indexed; a known name beyond
// them is reachable by its string alone.
void PropertyList::IndexKnown() {
  known_.fill(-1);
  for (size_t i = 0; i < entries_.size() && i < 127; ++i)
    for (size_t k = 0; k < std::size(kKnownNames); ++k)
      if (entries_[i].name == kKnownNames[k]) known_[k] = int8_t(i);
}

bool PropertyList::TryGetFloat(KnownProperty p, float& out) const {
  const int i = known_[size_t(p)];
  if (i < 0 || entries_[size_t(i)].kind == Entry::Kind::Color) return false;
  out = entries_[size_t(i)].f;
  return true;
}

bool PropertyList::TryGetColor(KnownProperty p, Color& out) const {
  const int i = known_[size_t(p)];
  if (i < 0 || entries_[size_t(i)].kind != Entry::Kind::Color) return false;
  out = entries_[size_t(i)].c;
  return true;
}
void PropertyList::SetFloat(std::string_view n, float v) {
  Entry& e = Upsert(n);
  e.kind = Entry::Kind::Float;
  e.f = v;
}
void PropertyList::SetInt(std::string_view n, int v) {
  Entry& e = Upsert(n);
  e.kind = Entry::Kind::Int;
  e.i = v;
  // The float copy lets TryGetFloat serve ints without looking at the kind; beyond 2^24 it may be
  // rounded.
  e.f = float(v);
}
void PropertyList::SetColor(std::string_view n, Color c) {
  Entry& e = Upsert(n);
  e.kind = Entry::Kind::Color;
  e.c = c;
}
bool PropertyList::TryGetFloat(std::string_view n, float& out) const {
  const Entry* e = Find(n);
  if (!e || e->kind == Entry::Kind::Color) return false;
  out = e->f;
  return true;
}
bool PropertyList::TryGetColor(std::string_view n, Color& out) const {
  const Entry* e = Find(n);
  if (!e || e->kind != Entry::Kind::Color) return false;
  out = e->c;
  return true;
}
bool PropertyList::Has(std::string_view n) const { return Find(n) != nullptr; }
void PropertyList::Remove(std::string_view n) {
  ++version_;
  std::erase_if(entries_, [&](const Entry& e) { return e.name == n; });
  // Erasing shifts the later entries down, so the stored positions would point at the wrong ones.
  IndexKnown();
}

// ---- Material ----

Material::Material(ShaderKind s, Color c) : shader(s), color(c), renderQueue(DefaultQueue(s)), id_(g_nextMaterialId++) {}

// The texture stays shared with the source; the properties are copied.
std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(shader, color);
  uint32_t id = m->id_;
  *m = *this;
  // The assignment above also copied the source's id; the fresh one goes back so that batching can
  // tell the two apart.
  m->id_ = id;
  return m;
}

// Blended kinds land above the 2500 border that transparent() tests, with additive glows after the
// other blended ones.
int Material::DefaultQueue(ShaderKind k) {
  switch (k) {
    case ShaderKind::Transparent:
    case ShaderKind::Text:
    case ShaderKind::Energy: return 3000;
    case ShaderKind::Additive: return 3100;
    default: return 2000;
  }
}

// A missing name or a colour entry reads as 0.
float Material::GetFloat(std::string_view n) const {
  float v = 0;
  properties.TryGetFloat(n, v);
  return v;
}

bool ParseColorValue(const nlohmann::json& j, Color& out) { return ReadColor(j, out); }

// On failure returns null with `error` set. Unknown keys are ignored, and so is a name that is not
// a string.
std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j, std::string& error) {
  if (!j.is_object()) {
    error = "material must be an object";
    return nullptr;
  }
  ShaderKind kind = ShaderKind::Lit;
  if (auto it = j.find("shader"); it != j.end()) {
    if (!it->is_string() || !ParseShaderName(it->get<std::string>(), kind)) {
      error = "unknown shader " + it->dump();
      return nullptr;
    }
  }
  auto m = std::make_shared<Material>(kind);
  if (auto it = j.find("name"); it != j.end() && it->is_string()) m->name = it->get<std::string>();
  if (auto it = j.find("color"); it != j.end() && !ParseColorValue(*it, m->color)) {
    error = "bad color " + it->dump();
    return nullptr;
  }
  if (auto it = j.find("texture"); it != j.end()) {
    if (!it->is_string()) {
      error = "texture must be an asset path";
      return nullptr;
    }
    m->mainTexture = Texture::LoadAsset(it->get<std::string>());  // logs when missing; draws white
  }
  // Every number is finite and in the range its use can take; a wrong type names
  // the key instead of throwing out of the JSON library.
  auto number = [&](const Json& v, const std::string& key, double lo, double hi, double& out) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
      char range[64];
      std::snprintf(range, sizeof range, " from %g to %g", lo, hi);
      error = key + " must be a number" + range;
      return false;
    }
    out = v.get<double>();
    return true;
  };
  constexpr double kFloatMax = 1e9;  // far beyond any property, well inside float
  double value = m->smoothness;
  if (auto it = j.find("smoothness"); it != j.end()) {
    if (!number(*it, "smoothness", 0, 1, value)) return nullptr;
    m->smoothness = static_cast<float>(value);
  }
  if (auto it = j.find("queue"); it != j.end()) {
    if (!number(*it, "queue", 0, 5000, value)) return nullptr;
    // Fractions are cut off: 2500.7 becomes 2500.
    m->renderQueue = static_cast<int>(value);
  }
  if (auto it = j.find("doubleSided"); it != j.end()) {
    if (!it->is_boolean()) {
      error = "doubleSided must be true or false";
      return nullptr;
    }
    m->doubleSided = it->get<bool>();
  }
  if (auto it = j.find("shading"); it != j.end()) {
    if (!it->is_string() || (*it != "vertex" && *it != "pixel")) {
      error = "shading must be \"pixel\" or \"vertex\"";
      return nullptr;
    }
    m->vertexLit = *it == "vertex";
  }
  if (auto it = j.find("tiling"); it != j.end()) {
    double t[2];
    // The size is tested before the elements are read. A bad element's own message is replaced by
    // the one below.
    if (!it->is_array() || it->size() != 2 || !number((*it)[0], "tiling", -kFloatMax, kFloatMax, t[0]) ||
        !number((*it)[1], "tiling", -kFloatMax, kFloatMax, t[1])) {
      error = "tiling must be two numbers";
      return nullptr;
    }
    m->textureScale = {static_cast<float>(t[0]), static_cast<float>(t[1])};
  }
  if (auto it = j.find("colors"); it != j.end()) {
    if (!it->is_object()) {
      error = "colors must be an object";
      return nullptr;
    }
    for (auto& [k, v] : it->items()) {
      Color c;
      if (!ParseColorValue(v, c)) {
        error = "bad color " + k;
        return nullptr;
      }
      m->properties.SetColor(k, c);
    }
  }
  // Ints come after floats and colors, so a name given in more than one group ends up as an int.
  for (const char* group : {"floats", "ints"}) {
    auto it = j.find(group);
    if (it == j.end()) continue;
    if (!it->is_object()) {
      error = std::string(group) + " must be an object";
      return nullptr;
    }
    const bool ints = group[0] == 'i';
    for (auto& [k, v] : it->items()) {
      // Keeps the cast to int in range; a fraction is cut toward zero, so 1.9 is stored as 1.
      const double bound = ints ? static_cast<double>(INT32_MAX) : kFloatMax;
      if (!number(v, k, -bound, bound, value)) return nullptr;
      if (ints)
        m->SetInt(k, static_cast<int>(value));
      else
        m->SetFloat(k, static_cast<float>(value));
    }
  }
  return m;
}

namespace {
// Holds strong references, so a loaded material stays alive even when no renderer uses it.
struct MaterialCache : Singleton<MaterialCache> {
  std::map<std::string, std::shared_ptr<Material>> byPath;
};
}  // namespace

// Callers of the same path get the same object, so a change through one shows in all; Clone gives
// a private copy. Failures are not cached, so the next call reads the file and logs again.
std::shared_ptr<Material> Material::LoadAsset(const std::string& ref) {
  std::string path;
  if (!ResolveAssetPath(ref, path)) {
    Logger::Error("render: material path outside the assets: " + ref);
    return nullptr;
  }
  auto& c = MaterialCache::Instance();
  if (auto it = c.byPath.find(path); it != c.byPath.end()) return it->second;
  auto text = Files::ReadAsset(path);
  if (!text) {
    Logger::Error("render: material not found: " + path);
    return nullptr;
  }
  std::string err;
  const Json j = ParseJsonNested(*text, kMaxDepth, err);
  auto m = j.is_discarded() ? nullptr : FromJson(j, err);
  if (!m) {
    Logger::Error("render: bad material " + path + ": " + err);
    return nullptr;
  }
  if (m->name.empty()) m->name = path;
  c.byPath[path] = m;
  return m;
}

}  // namespace tt
