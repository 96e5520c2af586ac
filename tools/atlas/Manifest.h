#pragma once
// What an atlas is made of. art/atlases/<Name>.json lists its sprites:
//
//   {"name": "Atlas_Common",
//    "sprites": [
//      {"name": "btn_green", "svg": "common/button.svg", "size": [440, 140],
//       "border": [40, 40, 40, 40], "vars": {"top": "#6FE38A", "bottom": "#25A047"}},
//      {"name": "icon_heart", "svg": "icons/heart.svg"}]}
//
// An SVG may hold "{{name}}" placeholders, filled from "vars" and from "w" and "h"
// (the sprite's size), so one source serves a family of sprites; a value "@path"
// is the text of that file under the art folder (a glyph fragment). "size" defaults
// to the SVG's own; "border" marks the nine-slice edges.
//
// With "bakeItems": true every row of the item table whose SpritePath is a sprite
// of this atlas, and whose model (AssetPath) draws something, is baked from that
// model instead ("view" tunes the angle: pitch, yaw, pose and margin as BakeView
// has them; "bake": false keeps the SVG; "attach"
// adds parts the game puts on at run time, such as a ball's number:
// [{"prefab": "BallNumber/ballNumber_8", "under": "Model/Number"}]; "exclude"
// leaves child nodes out: ["Model/Road"]). Rows whose sprite the manifest does not
// list get an "itemSize" icon when their model draws, drawn as the first of
// "itemStyles" whose "models" folder holds their model says:
//
//   "itemStyles": [{"models": "Builds/", "size": [192, 192],
//                   "view": {"pitch": 40, "yaw": -45}, "exclude": ["Model/Road"]}]
//
// In any atlas, "model": "Props/Hammer" bakes a sprite from that template (its
// SVG serves when it draws nothing).
//
// A sprite with "flat": "#RRGGBBAA" (and a "size") is one colour, drawn by the game
// without a picture: veils and dimmers, which only tint what is behind them.
//
// "textureDir": "Materials/Textures/Banners" writes every sprite as its own PNG
// there (for materials of 3-D things) instead of an atlas page.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/atlas/Bake.h"

namespace atlas {

struct SpriteSource {
  std::string name;
  std::string svg;  // path under the art folder, or empty
  std::string flat;  // one colour, no picture (veils), or empty
  int width = 0, height = 0;  // 0: the SVG's own
  int border[4] = {0, 0, 0, 0};  // left, bottom, right, top
  std::map<std::string, std::string> vars;
  bool bake = true;
  BakeRecipe recipe;
  std::string model;  // catalogue key of the template it bakes from; empty: its item rows'
};

// How the icons of item rows the manifest does not list are drawn, by model folder.
struct ItemStyle {
  std::string models;  // catalogue key prefix of the models it covers
  int width = 0, height = 0;  // 0: the manifest's itemSize
  BakeRecipe recipe;
};

struct Manifest {
  std::string name;
  // When set, each sprite is written as its own PNG in this folder (under the
  // asset root) instead of a packed page: textures for 3-D materials.
  std::string textureDir;
  bool bakeItems = false;
  int itemWidth = 160, itemHeight = 160;
  std::vector<ItemStyle> itemStyles;
  std::vector<SpriteSource> sprites;
};

// Parses a manifest. False with `error` naming the fault.
bool ParseManifest(const std::string& text, Manifest& out, std::string& error);

// Fills "{{key}}" from `vars`; an unknown key is an error.
bool FillPlaceholders(const std::string& text, const std::map<std::string, std::string>& vars, std::string& out,
                      std::string& error);

// The catalogue key of the template at `path` under Prefabs ("Props/Hammer").
std::string PrefabKey(const std::string& path);

// Rows of the item table: SpritePath -> model key (PrefabKey(AssetPath)), every
// row in table order.
struct ItemArt {
  std::string sprite, model;
};
bool ReadItemArt(const std::string& tableText, std::vector<ItemArt>& out, std::string& error);

}  // namespace atlas
