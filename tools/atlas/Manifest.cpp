#include "tools/atlas/Manifest.h"

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace atlas {

namespace {

bool ReadView(const nlohmann::json& j, BakeView& v, std::string& error) {
  if (!j.is_object()) {
    error = "\"view\" is not an object";
    return false;
  }
  for (auto [key, field] : {std::pair{"pitch", &v.pitch}, {"yaw", &v.yaw}, {"margin", &v.margin}}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_number()) {
      error = std::string("\"view\": ") + key + " is not a number";
      return false;
    }
    *field = j[key].get<float>();
  }
  return true;
}

bool ReadInts(const nlohmann::json& j, int* out, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number_integer() || j[i].get<int>() < 0) return false;
    out[i] = j[i].get<int>();
  }
  return true;
}

}  // namespace

bool ParseManifest(const std::string& text, Manifest& out, std::string& error) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
    error = "missing \"name\"";
    return false;
  }
  out = {};
  out.name = j["name"].get<std::string>();
  out.bakeItems = j.value("bakeItems", false);
  if (j.contains("textureDir")) {
    if (!j["textureDir"].is_string() || j["textureDir"].get<std::string>().empty() ||
        j["textureDir"].get<std::string>()[0] == '/' || j["textureDir"].get<std::string>().find("..") != std::string::npos) {
      error = "\"textureDir\" must be a folder inside the assets";
      return false;
    }
    out.textureDir = j["textureDir"].get<std::string>();
  }
  if (j.contains("itemSize")) {
    int s[2];
    if (!ReadInts(j["itemSize"], s, 2) || !s[0] || !s[1]) {
      error = "bad \"itemSize\"";
      return false;
    }
    out.itemWidth = s[0];
    out.itemHeight = s[1];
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
      if (s.svg.empty() || s.svg[0] == '/' || s.svg.find("..") != std::string::npos) {
        error = where + "\"svg\" must be a path inside the art folder";
        return false;
      }
    }
    if (sj.contains("flat")) {
      if (!sj["flat"].is_string() || sj["flat"].get<std::string>().size() < 7 || sj["flat"].get<std::string>()[0] != '#' ||
          !sj.contains("size")) {
        error = where + "\"flat\" needs a \"#RRGGBB(AA)\" colour and a \"size\"";
        return false;
      }
      s.flat = sj["flat"].get<std::string>();
    }
    if (sj.contains("size")) {
      int z[2];
      if (!ReadInts(sj["size"], z, 2) || !z[0] || !z[1]) {
        error = where + "bad \"size\"";
        return false;
      }
      s.width = z[0];
      s.height = z[1];
    }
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
        s.vars[k] = v.get<std::string>();
      }
    }
    if (sj.contains("bake")) s.bake = sj["bake"].is_boolean() && sj["bake"].get<bool>();
    if (sj.contains("view") && !ReadView(sj["view"], s.view, error)) {
      error = where + error;
      return false;
    }
    if (sj.contains("attach")) {
      if (!sj["attach"].is_array()) {
        error = where + "\"attach\" is not an array";
        return false;
      }
      for (const auto& a : sj["attach"]) {
        if (!a.is_object() || !a.contains("prefab") || !a["prefab"].is_string()) {
          error = where + "an attachment without a \"prefab\"";
          return false;
        }
        s.attach.push_back({"Assets/AAAssets/Prefabs/" + a["prefab"].get<std::string>() + ".prefab",
                            a.value("under", std::string())});
      }
    }
    if (s.svg.empty() && s.flat.empty() && !out.bakeItems) {
      error = where + "no \"svg\" and nothing to bake it from";
      return false;
    }
    out.sprites.push_back(std::move(s));
  }
  return true;
}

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

bool ReadItemArt(const std::string& tableText, std::vector<ItemArt>& out, std::string& error) {
  out.clear();
  std::istringstream in(tableText);
  std::string line;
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
    if (int(f.size()) <= std::max(asset, sprite) || f[sprite].empty() || f[asset].empty()) continue;
    out.push_back({f[sprite], "Assets/AAAssets/Prefabs/" + f[asset] + ".prefab"});
  }
  return true;
}

}  // namespace atlas
