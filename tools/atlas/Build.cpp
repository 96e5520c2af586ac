/*
 * Turns a manifest and item rows into either one PNG per sprite or a single packed page with a
 * JSON atlas beside it. Sprites are listed, then drawn into memory, and files are written after
 * the last one is drawn, so a sprite that stops the build leaves existing output alone. Models are
 * tried before the SVG; a failed bake adds at most a warning, while a failed SVG ends the build.
 * Later stages hold pointers and indexes into earlier lists, so a list must not grow or change
 * order once the next stage uses it.
 */
#include "tools/atlas/Build.h"

#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/render/Render.h"
#include "tools/atlas/Pack.h"
#include "tools/atlas/Svg.h"

namespace atlas {

namespace fs = std::filesystem;

namespace {

bool ReadText(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

bool DrawSvg(const SpriteSource& s, const fs::path& artDir, Image& out, int& w, int& h, std::string& error) {
  std::string text;
  if (!ReadText(artDir / s.svg, text)) {
    error = "cannot read " + (artDir / s.svg).string();
    return false;
  }
  w = s.width;
  h = s.height;
  if (!w || !h) {
    // The size must be known before the placeholders are filled: read it from the
    // source with the size placeholders standing for 1.
    auto probe = s.vars;
    // emplace keeps a w or h that the sprite's own values define, whereas the final size assigned
    // further down replaces it.
    probe.emplace("w", "1");
    probe.emplace("h", "1");
    std::string filled;
    if (!FillPlaceholders(text, probe, filled, error) || !SvgSize(filled, w, h, error)) return false;
  }
  auto vars = s.vars;
  // "@path" values are fragments kept in their own files (glyphs shared by icons).
  for (auto& [key, value] : vars) {
    if (value.empty() || value[0] != '@') continue;
    const std::string part = value.substr(1);
    // The path is tested before reading, since an absolute part would replace artDir. A successful
    // read overwrites the "@path" in this copy of the values, and `part` keeps the name for the
    // message.
    if (part.empty() || part[0] == '/' || part.find("..") != std::string::npos || !ReadText(artDir / part, value)) {
      error = "cannot read the fragment " + part + " for {{" + key + "}}";
      return false;
    }
  }
  vars["w"] = std::to_string(w);
  vars["h"] = std::to_string(h);
  std::string filled;
  if (!FillPlaceholders(text, vars, filled, error)) return false;
  return RasteriseSvg(filled, w, h, out, error);
}

}  // namespace

bool BuildAtlas(const Manifest& manifest, const std::vector<ItemArt>& items, const fs::path& artDir,
                const fs::path& assetDir, IconStudio* studio, BuildResult& result, std::string& error) {
  result = {};
  // A copy, because item rows add to it. It must be complete before the drawing loop, which stores
  // pointers to its elements.
  std::vector<SpriteSource> sprites = manifest.sprites;
  if (manifest.bakeItems) {
    // Rows of sprites the manifest does not list add one, drawn as their style says.
    std::set<std::string> seen;
    for (const SpriteSource& s : sprites) seen.insert(s.name);
    for (const ItemArt& row : items) {
      // The first row to name a sprite decides its size and recipe. Later rows with that name add
      // no sprite but can still lend their models below.
      if (!seen.insert(row.sprite).second) continue;
      SpriteSource s;
      s.name = row.sprite;
      s.width = manifest.itemWidth;
      s.height = manifest.itemHeight;
      for (const ItemStyle& st : manifest.itemStyles) {
        // A prefix test where the first match wins, so "a/b" has to be listed before "a/" to take
        // effect. An empty prefix matches every row.
        if (row.model.rfind(st.models, 0) != 0) continue;
        if (st.width) {
          s.width = st.width;
          s.height = st.height;
        }
        s.recipe = st.recipe;
        break;
      }
      sprites.push_back(std::move(s));
    }
  }

  struct Drawn {
    const SpriteSource* src;
    Image image;
  };
  std::vector<Drawn> drawn;
  std::vector<const SpriteSource*> flats;
  drawn.reserve(sprites.size());
  for (const SpriteSource& s : sprites) {
    if (!s.flat.empty()) {
      flats.push_back(&s);
      continue;
    }
    // The templates it may bake from, in order: its own, else every item row naming
    // it (a later row serves when an earlier one draws nothing).
    std::vector<std::string> models;
    if (s.bake && !s.model.empty()) models.push_back(s.model);
    if (s.bake && s.model.empty() && manifest.bakeItems)
      for (const ItemArt& row : items)
        if (row.sprite == s.name) models.push_back(row.model);
    Image img;
    bool done = false;
    if (studio && !models.empty()) {
      // Width and height fall back separately: 64 x 0 with an item height of 128 bakes at 64 x
      // 128.
      int w = s.width ? s.width : manifest.itemWidth, h = s.height ? s.height : manifest.itemHeight;
      std::string why;
      // Stops at the first model that draws. If none does, `why` holds the last model's reason.
      for (const std::string& model : models)
        if ((done = studio->Bake(model, s.recipe, w, h, img, why))) break;
      if (done) ++result.bakedSprites;
      if (!done && s.svg.empty()) {
        result.warnings.push_back(s.name + ": " + why);
        continue;
      }
      // An item row's model may not draw yet; a model named for the sprite must.
      if (!done && !s.model.empty()) result.warnings.push_back(s.name + ": " + why + " (its SVG serves)");
    }
    if (!done && !s.svg.empty()) {
      int w = 0, h = 0;
      std::string why;
      if (!DrawSvg(s, artDir, img, w, h, why)) {
        error = manifest.name + " sprite " + s.name + ": " + why;
        return false;
      }
      done = true;
      ++result.svgSprites;
    }
    // An error rather than a warning, so that a build without a display cannot quietly drop a
    // sprite that a model would have drawn.
    if (!done && !studio && !models.empty()) {
      error = manifest.name + " sprite " + s.name + ": only its model can draw it, and nothing bakes without a display";
      return false;
    }
    if (!done) {
      result.warnings.push_back(s.name + ": no art (no SVG, no model that draws)");
      continue;
    }
    drawn.push_back({&s, std::move(img)});
  }

  if (!manifest.textureDir.empty()) {
    std::error_code ec;
    fs::create_directories(assetDir / manifest.textureDir, ec);
    for (const Drawn& d : drawn) {
      const std::string file = (assetDir / manifest.textureDir / (d.src->name + ".png")).string();
      std::string why;
      if (!tt::WritePng(file, d.image.rgba.data(), d.image.width, d.image.height, &why)) {
        error = manifest.name + ": " + why;
        return false;
      }
    }
    // Separate textures end the build here: no page is packed and no atlas file is written.
    return true;
  }

  std::vector<const Image*> images;
  // Keeps the order of `drawn`, so that at[i] and drawn[i] mean the same sprite when the JSON is
  // built.
  for (const Drawn& d : drawn) images.push_back(&d.image);
  PackOptions opts;
  std::vector<Placement> at;
  if (!Pack(images, opts, at, result.pageWidth, result.pageHeight)) {
    error = manifest.name + ": the sprites do not fit one page";
    return false;
  }
  Image page = Compose(images, at, result.pageWidth, result.pageHeight, opts);
  const std::string pageFile = "Atlas/" + manifest.name + ".png";
  std::string why;
  // The page goes out before the atlas file, so a failed page write does not leave new JSON
  // describing it.
  if (!tt::WritePng((assetDir / pageFile).string(), page.rgba.data(), page.width, page.height, &why)) {
    error = manifest.name + ": " + why;
    return false;
  }

  tt::OrderedJson j;
  j["name"] = manifest.name;
  j["sprites"] = tt::OrderedJson::array();
  for (size_t i = 0; i < drawn.size(); ++i) {
    const SpriteSource& s = *drawn[i].src;
    const Image& img = drawn[i].image;
    tt::OrderedJson sj;
    sj["name"] = s.name;
    sj["size"] = {img.width, img.height};
    sj["file"] = pageFile;
    sj["rect"] = {at[i].x, at[i].y, img.width, img.height};
    if (s.border[0] || s.border[1] || s.border[2] || s.border[3])
      sj["border"] = {s.border[0], s.border[1], s.border[2], s.border[3]};
    j["sprites"].push_back(std::move(sj));
  }
  // Flat sprites take no room on the page. They follow the drawn ones, with a colour in place of a
  // file and rect.
  for (const SpriteSource* s : flats) {
    tt::OrderedJson sj;
    sj["name"] = s->name;
    sj["size"] = {s->width, s->height};
    sj["kind"] = "rect";
    sj["color"] = s->flat;
    j["sprites"].push_back(std::move(sj));
  }
  if (!tt::Files::WriteFileAtomic((assetDir / ("Atlas/" + manifest.name + ".spriteatlas")).string(), j.dump(1) + "\n")) {
    error = manifest.name + ": cannot write the atlas file";
    return false;
  }
  return true;
}

}  // namespace atlas
