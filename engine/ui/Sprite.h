#pragma once
// Sprites and atlases. An atlas is a JSON file listing named sprites:
//   {"name": "Aims", "sprites": [
//     {"name": "icon_heart", "size": [96, 96], "kind": "heart",
//      "color": "#FF4060", "color2": "#FFFFFF", "border": [0, 0, 0, 0]},
//     {"name": "Bottom", "size": [1080, 2348], "file": "Textures/tree_bottom.png"},
//     {"name": "btn_green", "size": [440, 140], "file": "Atlas/Atlas_Common.png",
//      "rect": [0, 0, 440, 140], "border": [40, 40, 40, 40]}]}
// A sprite is drawn from its PNG `file` when it has one (from the pixel rectangle
// `rect` of it, x and y from the top-left, when the file is a packed page), else
// procedurally by `kind`
// ("rect", "roundrect", "circle", "ring", "heart", "star", "diamond", "triangle",
// "coin", "chest", "bar") in `color` and `color2`. Headless runs need only names and
// native sizes. Names are matched exactly (callers also test them with "contains").
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace tt {

struct Sprite {
  std::string name;
  std::string atlas;   // name of the atlas it came from
  Vector2 size{100, 100};  // native size in canvas units
  std::string kind = "rect";
  Color color = Color::white();
  Color color2 = Color::white();
  std::string file;    // PNG relative to the asset root, or empty
  Rect rect{};         // pixels of `file` (top-left origin); empty: the whole file
  Vector4 border{};    // nine-slice borders: left, bottom, right, top
};

class SpriteAtlas {
 public:
  SpriteAtlas() = default;
  explicit SpriteAtlas(std::string name) : name_(std::move(name)) {}

  // Deepest nesting of an atlas file; largest native sprite side.
  static constexpr int kMaxDepth = 16;
  static constexpr float kMaxSide = 16384;
  // Parses the atlas JSON. On failure returns null and sets `error`; never throws.
  static std::shared_ptr<SpriteAtlas> FromJson(const nlohmann::json& j, std::string& error);
  static std::shared_ptr<SpriteAtlas> FromText(const std::string& text, std::string& error);

  const std::string& name() const { return name_; }
  // The sprite of exactly that name, or null.
  std::shared_ptr<const Sprite> GetSprite(const std::string& spriteName) const;
  void Add(Sprite s);
  int spriteCount() const { return static_cast<int>(sprites_.size()); }
  const std::vector<std::shared_ptr<const Sprite>>& sprites() const { return sprites_; }

 private:
  std::string name_;
  std::vector<std::shared_ptr<const Sprite>> sprites_;
  std::map<std::string, size_t, std::less<>> byName_;
};

// Loaded atlases by name, so templates can name "Atlas/sprite".
class SpriteAtlases {
 public:
  static void Register(std::shared_ptr<SpriteAtlas> atlas);
  static std::shared_ptr<SpriteAtlas> Find(const std::string& atlasName);
  // "Atlas/sprite", or a bare sprite name searched in every registered atlas.
  static std::shared_ptr<const Sprite> Resolve(const std::string& ref);
  static void Clear();
};

// "#RRGGBB" or "#RRGGBBAA", or an array [r, g, b(, a)] of 0..1 floats. False when malformed.
bool ParseColor(const nlohmann::json& j, Color& out);

}  // namespace tt
