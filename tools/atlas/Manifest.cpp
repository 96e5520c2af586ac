/*
 * Turns the text of a manifest and of the item table into the structs the builder works from, and
 * fills the placeholders of SVG sources. ParseManifest checks each value before storing it and
 * stops at the first fault; the small readers above it set a bare message, and the sprite or style
 * name is put in front on the way out. Keys left out keep the defaults of the structs. Model paths
 * from both inputs are given the same root, so a key from the manifest and one from the table can
 * be compared as plain strings.
 */
#include "tools/atlas/Manifest.h"

#include <set>
#include <sstream>

#include "engine/core/Json.h"

namespace atlas {

namespace {

// Shared by PrefabKey and the item style folders, so that a style's folder is a plain prefix of
// the model keys it covers.
constexpr const char* kPrefabRoot = "Assets/AAAssets/Prefabs/";

// Overwrites just the fields that are present: a view of {"pitch": 40} keeps the yaw, margin and
// pose that `v` came with.
bool ReadView(const tt::Json& j, BakeView& v, std::string& error) {
  if (!j.is_object()) {
    error = "\"view\" is not an object";
    return false;
  }
  // Only the first entry spells out std::pair: it fixes the element type of the list, and the bare
  // braces after it convert to that.
  for (auto [key, field] : {std::pair{"pitch", &v.pitch}, {"yaw", &v.yaw}, {"margin", &v.margin}}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_number()) {
      error = std::string("\"view\": ") + key + " is not a number";
      return false;
    }
    *field = j[key].get<float>();
  }
  if (j.contains("pose")) {
    const auto& p = j["pose"];
    if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number()) {
      error = "\"view\": pose is not three angles";
      return false;
    }
    v.pose = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
  }
  return true;
}

// Takes an array of exactly `n` whole numbers, none negative. Elements before a bad one are
// already written, so `out` counts only on true.
bool ReadInts(const tt::Json& j, int* out, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number_integer() || j[i].get<int>() < 0) return false;
    out[i] = j[i].get<int>();
  }
  return true;
}

// Reads into a local pair first, so w and h keep their values when the array is bad. A zero is
// refused, as in [0, 4], because 0 in the structs means that no size was given.
bool ReadSize(const tt::Json& j, int& w, int& h) {
  int z[2];
  if (!ReadInts(j, z, 2) || !z[0] || !z[1]) return false;
  w = z[0];
  h = z[1];
  return true;
}

// A test on the text alone, without resolving the path: it must not be empty, start with a slash
// or contain ".." anywhere, so a name such as "a..b" is refused too.
bool IsInnerPath(const std::string& p) { return !p.empty() && p[0] != '/' && p.find("..") == std::string::npos; }

// "view", "attach" and "exclude" of a sprite or an item style.
bool ReadRecipe(const tt::Json& j, BakeRecipe& r, std::string& error) {
  if (j.contains("view") && !ReadView(j["view"], r.view, error)) return false;
  if (j.contains("attach")) {
    if (!j["attach"].is_array()) {
      error = "\"attach\" is not an array";
      return false;
    }
    for (const auto& a : j["attach"]) {
      if (!a.is_object() || !a.contains("prefab") || !a["prefab"].is_string()) {
        error = "an attachment without a \"prefab\"";
        return false;
      }
      // The prefab is written in the short form of a model path and expanded here; a missing
      // "under" becomes an empty string.
      r.attach.push_back({PrefabKey(a["prefab"].get<std::string>()), a.value("under", std::string())});
    }
  }
  if (j.contains("exclude")) {
    if (!j["exclude"].is_array()) {
      error = "\"exclude\" is not an array";
      return false;
    }
    for (const auto& e : j["exclude"]) {
      if (!e.is_string() || e.get<std::string>().empty()) {
        error = "\"exclude\" holds a child path that is not a name";
        return false;
      }
      r.exclude.push_back(e.get<std::string>());
    }
  }
  return true;
}

}  // namespace

// Root and extension are added unconditionally, so `path` must come without them: "Props/Hammer"
// gives "Assets/AAAssets/Prefabs/Props/Hammer.prefab".
std::string PrefabKey(const std::string& path) { return kPrefabRoot + path + ".prefab"; }

// On false, `out` may hold the entries read before the fault, so its contents count only on true.
// The top-level settings are read before the sprites because the last check on each sprite depends
// on bakeItems.
bool ParseManifest(const std::string& text, Manifest& out, std::string& error) {
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // test turns into an error.
  auto j = tt::Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
    error = "missing \"name\"";
    return false;
  }
  // Reset so that a reused manifest carries nothing over. It comes after the name check, so text
  // rejected above leaves the caller's manifest untouched.
  out = {};
  out.name = j["name"].get<std::string>();
  out.bakeItems = j.value("bakeItems", false);
  if (j.contains("textureDir")) {
    if (!j["textureDir"].is_string() || !IsInnerPath(j["textureDir"].get<std::string>())) {
      error = "\"textureDir\" must be a folder inside the assets";
      return false;
    }
    out.textureDir = j["textureDir"].get<std::string>();
  }
  if (j.contains("itemSize") && !ReadSize(j["itemSize"], out.itemWidth, out.itemHeight)) {
    error = "bad \"itemSize\"";
    return false;
  }
  if (j.contains("itemStyles")) {
    if (!j["itemStyles"].is_array()) {
      error = "\"itemStyles\" is not an array";
      return false;
    }
    for (const auto& sj : j["itemStyles"]) {
      ItemStyle st;
      if (!sj.is_object() || !sj.contains("models") || !sj["models"].is_string() ||
          !IsInnerPath(sj["models"].get<std::string>())) {
        error = "an item style without a \"models\" folder";
        return false;
      }
      // A folder gets the root but no ".prefab": "Builds/" becomes
      // "Assets/AAAssets/Prefabs/Builds/".
      st.models = kPrefabRoot + sj["models"].get<std::string>();
      const std::string where = "item style " + sj["models"].get<std::string>() + ": ";
      if (sj.contains("size") && !ReadSize(sj["size"], st.width, st.height)) {
        error = where + "bad \"size\"";
        return false;
      }
      if (!ReadRecipe(sj, st.recipe, error)) {
        // ReadRecipe names only the faulty key; the folder in front tells which style it belongs
        // to.
        error = where + error;
        return false;
      }
      out.itemStyles.push_back(std::move(st));
    }
  }
  if (!j.contains("sprites") || !j["sprites"].is_array()) {
    error = "\"sprites\" is not an array";
    return false;
  }
  std::set<std::string> names;
  for (const auto& sj : j["sprites"]) {
    SpriteSource s;
    if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string()) {
      error = "a sprite without a name";
      return false;
    }
    s.name = sj["name"].get<std::string>();
    const std::string where = "sprite " + s.name + ": ";
    // Names must be unique within the manifest; insert records the name and reports in one step
    // whether it was already there.
    if (!names.insert(s.name).second) {
      error = where + "listed twice";
      return false;
    }
    if (sj.contains("svg")) {
      if (!sj["svg"].is_string()) {
        error = where + "\"svg\" is not a path";
        return false;
      }
      s.svg = sj["svg"].get<std::string>();
      if (!IsInnerPath(s.svg)) {
        error = where + "\"svg\" must be a path inside the art folder";
        return false;
      }
    }
    if (sj.contains("flat")) {
      // Seven characters are the "#" and six digits, so "#FFF" is too short. The size is
      // compulsory because a flat sprite has no SVG to take one from.
      if (!sj["flat"].is_string() || sj["flat"].get<std::string>().size() < 7 || sj["flat"].get<std::string>()[0] != '#' ||
          !sj.contains("size")) {
        error = where + "\"flat\" needs a \"#RRGGBB(AA)\" colour and a \"size\"";
        return false;
      }
      s.flat = sj["flat"].get<std::string>();
    }
    if (sj.contains("size") && !ReadSize(sj["size"], s.width, s.height)) {
      error = where + "bad \"size\"";
      return false;
    }
    // Unlike a size, a border may hold zeros, for edges that need no fixed margin.
    if (sj.contains("border") && !ReadInts(sj["border"], s.border, 4)) {
      error = where + "bad \"border\"";
      return false;
    }
    if (sj.contains("vars")) {
      if (!sj["vars"].is_object()) {
        error = where + "\"vars\" is not an object";
        return false;
      }
      for (auto& [k, v] : sj["vars"].items()) {
        if (!v.is_string()) {
          error = where + "var " + k + " is not a string";
          return false;
        }
        // Stored as written: an "@path" value is not opened while parsing.
        s.vars[k] = v.get<std::string>();
      }
    }
    // A value that is not a boolean counts as false, so baking stays on only with a literal true
    // or with the key left out.
    if (sj.contains("bake")) s.bake = sj["bake"].is_boolean() && sj["bake"].get<bool>();
    if (sj.contains("model")) {
      if (!sj["model"].is_string() || !IsInnerPath(sj["model"].get<std::string>())) {
        error = where + "\"model\" must be a template path under Prefabs";
        return false;
      }
      s.model = PrefabKey(sj["model"].get<std::string>());
    }
    if (!ReadRecipe(sj, s.recipe, error)) {
      error = where + error;
      return false;
    }
    // With bakeItems set a sprite may come without a source, since an item row can still supply
    // its model and the rows are not known here.
    if (s.svg.empty() && s.flat.empty() && s.model.empty() && !out.bakeItems) {
      error = where + "no \"svg\" and nothing to bake it from";
      return false;
    }
    out.sprites.push_back(std::move(s));
  }
  return true;
}

// Works in one pass from left to right, copying the text before each placeholder and then its
// value. Inserted values are not scanned again, so a "{{" inside one stays as it is. On false,
// `out` may hold the part filled so far.
bool FillPlaceholders(const std::string& text, const std::map<std::string, std::string>& vars, std::string& out,
                      std::string& error) {
  out.clear();
  out.reserve(text.size());
  size_t at = 0;
  while (true) {
    size_t open = text.find("{{", at);
    if (open == std::string::npos) break;
    size_t close = text.find("}}", open + 2);
    if (close == std::string::npos) {
      error = "an unclosed \"{{\"";
      return false;
    }
    // In "a{{top}}b", open is 1 and close is 6, so the key is the 3 characters from index 3, and
    // the scan resumes at 8.
    const std::string key = text.substr(open + 2, close - open - 2);
    auto it = vars.find(key);
    if (it == vars.end()) {
      error = "no value for {{" + key + "}}";
      return false;
    }
    out.append(text, at, open - at);
    out += it->second;
    at = close + 2;
  }
  out.append(text, at, std::string::npos);
  return true;
}

// Finds its two columns by their headings, so other columns may be added or moved around them.
bool ReadItemArt(const std::string& tableText, std::vector<ItemArt>& out, std::string& error) {
  out.clear();
  std::istringstream in(tableText);
  std::string line;
  // Cells are cut at each '|', with no quoting. A final '|' adds no empty cell, so
  // "13004|3|Props/MarkerPoint|" gives three cells, not four. Trailing spaces and the '\r' of
  // Windows line ends are trimmed.
  auto split = [](const std::string& l) {
    std::vector<std::string> f;
    std::string cell;
    std::istringstream ls(l);
    while (std::getline(ls, cell, '|')) {
      while (!cell.empty() && (cell.back() == '\r' || cell.back() == ' ')) cell.pop_back();
      f.push_back(cell);
    }
    return f;
  };
  if (!std::getline(in, line)) {
    error = "the item table is empty";
    return false;
  }
  const auto header = split(line);
  int asset = -1, sprite = -1;
  for (size_t i = 0; i < header.size(); ++i) {
    if (header[i] == "AssetPath") asset = int(i);
    if (header[i] == "SpritePath") sprite = int(i);
  }
  if (asset < 0 || sprite < 0) {
    error = "the item table has no AssetPath or SpritePath column";
    return false;
  }
  while (std::getline(in, line)) {
    auto f = split(line);
    // The length is tested first, since a short row would be read past its end. Short rows, blank
    // lines and rows with an empty path are skipped without an error.
    if (int(f.size()) <= std::max(asset, sprite) || f[sprite].empty() || f[asset].empty()) continue;
    out.push_back({f[sprite], PrefabKey(f[asset])});
  }
  return true;
}

}  // namespace atlas
