/*
 * Loads sprite atlases from JSON and looks sprites up by name. FromText parses the text and hands
 * it to FromJson, which checks each field, builds the sprites and passes them to Add; nothing
 * enters the shared table until a caller gives the finished atlas to Register. Resolve then serves
 * references from that table. Sprites are handed out as shared pointers to const, so a holder
 * keeps its sprite after the atlas is replaced or the table cleared.
 */
#include "engine/core/Json.h"
#include "engine/ui/Sprite.h"

#include "engine/core/ProcessState.h"

namespace tt {

namespace {

struct AtlasTable : Singleton<AtlasTable> {
  std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> atlases;
};

// Exactly `n` numbers, each in [lo, hi].
bool Numbers(const Json& j, float* out, size_t n, float lo, float hi) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    // Checked as a double before narrowing to float. The negated test also rejects NaN, for which
    // both comparisons are false. On failure `out` may already be partly filled.
    const double v = j[i].get<double>();
    if (!(v >= lo && v <= hi)) return false;
    out[i] = static_cast<float>(v);
  }
  return true;
}

}  // namespace

bool ParseColor(const nlohmann::json& j, Color& out) { return ReadColor(j, out); }

void SpriteAtlas::Add(Sprite s) {
  s.atlas = name_;
  auto it = byName_.find(s.name);
  auto ptr = std::make_shared<const Sprite>(std::move(s));
  if (it != byName_.end()) {
    // A repeated name takes over the existing slot, so order, count and the indices in byName_
    // stay valid; pointers given out earlier still refer to the old sprite.
    sprites_[it->second] = ptr;
    return;
  }
  // `s` has been moved from by now, so the key is read from the stored sprite.
  byName_.emplace(ptr->name, sprites_.size());
  sprites_.push_back(std::move(ptr));
}

std::shared_ptr<const Sprite> SpriteAtlas::GetSprite(const std::string& n) const {
  auto it = byName_.find(n);
  return it == byName_.end() ? nullptr : sprites_[it->second];
}

// Stops at the first bad field and returns null, so a caller never gets a partly loaded atlas. A
// missing "sprites" key is accepted and gives an empty atlas.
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
      float z[2];
      // Numbers lets 0 through, so the sides are tested again here; a size of [0, 96] is refused.
      if (!Numbers(sj["size"], z, 2, 0, kMaxSide) || z[0] <= 0 || z[1] <= 0) {
        error = where + "bad \"size\" (two numbers above 0, at most " + std::to_string(int(kMaxSide)) + ")";
        return nullptr;
      }
      s.size = {z[0], z[1]};
    }
    // Both text fields share one check; each pair carries the key and the member it fills, and a
    // missing key keeps the member's default.
    for (auto [key, field] : {std::pair{"kind", &s.kind}, std::pair{"file", &s.file}}) {
      if (!sj.contains(key)) continue;
      if (!sj[key].is_string()) {
        error = where + "\"" + key + "\" is not a text";
        return nullptr;
      }
      *field = sj[key].get<std::string>();
    }
    if (sj.contains("color") && !ParseColor(sj["color"], s.color)) {
      error = where + "bad \"color\"";
      return nullptr;
    }
    if (sj.contains("color2") && !ParseColor(sj["color2"], s.color2)) {
      error = where + "bad \"color2\"";
      return nullptr;
    }
    if (sj.contains("rect")) {
      float r[4];
      if (!Numbers(sj["rect"], r, 4, 0, kMaxSide) || r[2] <= 0 || r[3] <= 0) {
        error = where + "bad \"rect\"";
        return nullptr;
      }
      s.rect = {r[0], r[1], r[2], r[3]};
    }
    if (sj.contains("border")) {
      float b[4];
      if (!Numbers(sj["border"], b, 4, 0, kMaxSide)) {
        error = where + "bad \"border\" (four numbers from 0)";
        return nullptr;
      }
      s.border = {b[0], b[1], b[2], b[3]};
    }
    atlas->Add(std::move(s));
  }
  return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromText(const std::string& text, std::string& error) {
  std::string why;
  const Json j = ParseJsonNested(text, kMaxDepth, why);
  // The parser reports failure through a discarded value, with the reason in `why`.
  if (j.is_discarded()) {
    error = "atlas: " + why;
    return nullptr;
  }
  return FromJson(j, error);
}

void SpriteAtlases::Register(std::shared_ptr<SpriteAtlas> atlas) {
  // An atlas of the same name is replaced. The key is read before the assignment empties the
  // pointer.
  if (atlas) AtlasTable::Instance().atlases[atlas->name()] = std::move(atlas);
}

std::shared_ptr<SpriteAtlas> SpriteAtlases::Find(const std::string& n) {
  auto& t = AtlasTable::Instance().atlases;
  auto it = t.find(n);
  return it == t.end() ? nullptr : it->second;
}

std::shared_ptr<const Sprite> SpriteAtlases::Resolve(const std::string& ref) {
  auto slash = ref.find('/');
  // Splits at the first slash, so "A/b/c" means sprite "b/c" in atlas "A". An unknown atlas gives
  // null rather than falling back to the search below.
  if (slash != std::string::npos) {
    if (auto a = Find(ref.substr(0, slash))) return a->GetSprite(ref.substr(slash + 1));
    return nullptr;
  }
  // The map is ordered by atlas name, so if two atlases hold the same sprite name, the
  // alphabetically first atlas wins.
  for (auto& [_, a] : AtlasTable::Instance().atlases)
    if (auto s = a->GetSprite(ref)) return s;
  return nullptr;
}

void SpriteAtlases::Clear() { AtlasTable::Instance().atlases.clear(); }

}  // namespace tt
