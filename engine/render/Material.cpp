#include "engine/core/Json.h"
#include "engine/render/Material.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <iterator>
#include <map>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace tt {

namespace {
constexpr const char* kShaderNames[] = {"Lit", "Unlit", "Transparent", "Additive", "Text", "Energy"};
std::atomic<uint32_t> g_nextMaterialId{1};

bool IEquals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}
}  // namespace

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
constexpr const char* kKnownNames[] = {"_Color",      "_Smoothness", "_Lighting",     "_Fill",         "_EnergyValue",
                                       "_AnimLerp",   "_FaceDilate", "_OutlineWidth", "_OutlineColor"};
static_assert(std::size(kKnownNames) == size_t(KnownProperty::Count));
}  // namespace

PropertyList::Entry& PropertyList::Upsert(std::string_view name) {
  ++version_;
  if (Entry* e = Find(name)) return *e;
  entries_.emplace_back();
  entries_.back().name = std::string(name);
  IndexKnown();
  return entries_.back();
}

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
  IndexKnown();
}

// ---- Material ----

Material::Material(ShaderKind s, Color c) : shader(s), color(c), renderQueue(DefaultQueue(s)), id_(g_nextMaterialId++) {}

std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(shader, color);
  uint32_t id = m->id_;
  *m = *this;
  m->id_ = id;
  return m;
}

int Material::DefaultQueue(ShaderKind k) {
  switch (k) {
    case ShaderKind::Transparent:
    case ShaderKind::Text:
    case ShaderKind::Energy: return 3000;
    case ShaderKind::Additive: return 3100;
    default: return 2000;
  }
}

float Material::GetFloat(std::string_view n) const {
  float v = 0;
  properties.TryGetFloat(n, v);
  return v;
}

bool ParseColorValue(const nlohmann::json& j, Color& out) { return ReadColor(j, out); }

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
  auto number = [&](const char* key, float& out) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number()) {
      error = std::string(key) + " must be a number";
      return false;
    }
    out = it->get<float>();
    return true;
  };
  float queue = float(m->renderQueue);
  if (!number("smoothness", m->smoothness) || !number("queue", queue)) return nullptr;
  m->renderQueue = int(queue);
  if (auto it = j.find("doubleSided"); it != j.end()) m->doubleSided = it->is_boolean() && it->get<bool>();
  if (auto it = j.find("shading"); it != j.end()) {
    if (!it->is_string() || (*it != "vertex" && *it != "pixel")) {
      error = "shading must be \"pixel\" or \"vertex\"";
      return nullptr;
    }
    m->vertexLit = *it == "vertex";
  }
  if (auto it = j.find("tiling"); it != j.end() && it->is_array() && it->size() == 2)
    m->textureScale = {(*it)[0].get<float>(), (*it)[1].get<float>()};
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
  for (const char* group : {"floats", "ints"}) {
    auto it = j.find(group);
    if (it == j.end()) continue;
    if (!it->is_object()) {
      error = std::string(group) + " must be an object";
      return nullptr;
    }
    for (auto& [k, v] : it->items()) {
      if (!v.is_number()) {
        error = k + " must be a number";
        return nullptr;
      }
      if (group[0] == 'i')
        m->SetInt(k, v.get<int>());
      else
        m->SetFloat(k, v.get<float>());
    }
  }
  return m;
}

namespace {
struct MaterialCache : Singleton<MaterialCache> {
  std::map<std::string, std::shared_ptr<Material>> byPath;
};
}  // namespace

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
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  std::string err;
  auto m = j.is_discarded() ? nullptr : FromJson(j, err);
  if (!m) {
    Logger::Error("render: bad material " + path + ": " + (j.is_discarded() ? std::string("not JSON") : err));
    return nullptr;
  }
  if (m->name.empty()) m->name = path;
  c.byPath[path] = m;
  return m;
}

}  // namespace tt
