#include "engine/core/Json.h"
#include "engine/ui/Sprite.h"

#include <cstdlib>

#include "engine/core/ProcessState.h"

namespace tt {

namespace {

bool HexByte(const std::string& s, size_t at, float& out) {
  if (at + 2 > s.size()) return false;
  char* end = nullptr;
  std::string part = s.substr(at, 2);
  long v = std::strtol(part.c_str(), &end, 16);
  if (!end || *end) return false;
  out = static_cast<float>(v) / 255.0f;
  return true;
}

struct AtlasTable {
  std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> atlases;
};

AtlasTable* g_atlases = nullptr;
AtlasTable& Atlases() {
  if (!g_atlases) {
    g_atlases = new AtlasTable();
    ProcessState::OnReset([] {
      delete g_atlases;
      g_atlases = nullptr;
    });
  }
  return *g_atlases;
}

}  // namespace

bool ParseColor(const nlohmann::json& j, Color& out) { return ReadColor(j, out); }

void SpriteAtlas::Add(Sprite s) {
  s.atlas = name_;
  auto it = byName_.find(s.name);
  auto ptr = std::make_shared<const Sprite>(std::move(s));
  if (it != byName_.end()) {
    sprites_[it->second] = ptr;
    return;
  }
  byName_.emplace(ptr->name, sprites_.size());
  sprites_.push_back(std::move(ptr));
}

std::shared_ptr<const Sprite> SpriteAtlas::GetSprite(const std::string& n) const {
  auto it = byName_.find(n);
  return it == byName_.end() ? nullptr : sprites_[it->second];
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromJson(const nlohmann::json& j, std::string& error) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
    error = "atlas: missing \"name\"";
    return nullptr;
  }
  auto atlas = std::make_shared<SpriteAtlas>(j["name"].get<std::string>());
  if (!j.contains("sprites")) return atlas;
  if (!j["sprites"].is_array()) {
    error = "atlas " + atlas->name() + ": \"sprites\" is not an array";
    return nullptr;
  }
  for (auto& sj : j["sprites"]) {
    if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string()) {
      error = "atlas " + atlas->name() + ": a sprite without a name";
      return nullptr;
    }
    Sprite s;
    s.name = sj["name"].get<std::string>();
    const std::string where = "atlas " + atlas->name() + " sprite " + s.name + ": ";
    if (sj.contains("size")) {
      auto& z = sj["size"];
      if (!z.is_array() || z.size() != 2 || !z[0].is_number() || !z[1].is_number()) {
        error = where + "bad \"size\"";
        return nullptr;
      }
      s.size = {z[0].get<float>(), z[1].get<float>()};
    }
    if (sj.contains("kind") && sj["kind"].is_string()) s.kind = sj["kind"].get<std::string>();
    if (sj.contains("file") && sj["file"].is_string()) s.file = sj["file"].get<std::string>();
    if (sj.contains("color") && !ParseColor(sj["color"], s.color)) {
      error = where + "bad \"color\"";
      return nullptr;
    }
    if (sj.contains("color2") && !ParseColor(sj["color2"], s.color2)) {
      error = where + "bad \"color2\"";
      return nullptr;
    }
    if (sj.contains("rect")) {
      auto& r = sj["rect"];
      if (!r.is_array() || r.size() != 4 || !r[0].is_number() || !r[1].is_number() || !r[2].is_number() ||
          !r[3].is_number() || r[2].get<float>() <= 0 || r[3].get<float>() <= 0) {
        error = where + "bad \"rect\"";
        return nullptr;
      }
      s.rect = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
    }
    if (sj.contains("border")) {
      auto& b = sj["border"];
      if (!b.is_array() || b.size() != 4) {
        error = where + "bad \"border\"";
        return nullptr;
      }
      s.border = {b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>()};
    }
    atlas->Add(std::move(s));
  }
  return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromText(const std::string& text, std::string& error) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "atlas: not JSON";
    return nullptr;
  }
  return FromJson(j, error);
}

void SpriteAtlases::Register(std::shared_ptr<SpriteAtlas> atlas) {
  if (atlas) Atlases().atlases[atlas->name()] = std::move(atlas);
}

std::shared_ptr<SpriteAtlas> SpriteAtlases::Find(const std::string& n) {
  auto& t = Atlases().atlases;
  auto it = t.find(n);
  return it == t.end() ? nullptr : it->second;
}

std::shared_ptr<const Sprite> SpriteAtlases::Resolve(const std::string& ref) {
  auto slash = ref.find('/');
  if (slash != std::string::npos) {
    if (auto a = Find(ref.substr(0, slash))) return a->GetSprite(ref.substr(slash + 1));
    return nullptr;
  }
  for (auto& [_, a] : Atlases().atlases)
    if (auto s = a->GetSprite(ref)) return s;
  return nullptr;
}

void SpriteAtlases::Clear() { Atlases().atlases.clear(); }

}  // namespace tt
