#include "engine/core/Settings.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tt {

namespace {
std::map<std::string, std::string>& Values() {
  static std::map<std::string, std::string> v;
  return v;
}
}  // namespace

bool Settings::LoadText(const std::string& text, std::string* error) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "settings are not a JSON object";
    return false;
  }
  for (auto& [k, v] : j.items()) Values()[k] = v.is_string() ? v.get<std::string>() : v.dump();
  return true;
}

bool Settings::LoadFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string e;
  if (!LoadText(ss.str(), &e)) {
    if (error) *error = path + ": " + e;
    return false;
  }
  return true;
}

void Settings::Clear() { Values().clear(); }

std::optional<std::string> Settings::Get(const std::string& key) {
  auto it = Values().find(key);
  if (it == Values().end()) return std::nullopt;
  return it->second;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) { return Get(key).value_or(fallback); }

int64_t Settings::GetInt(const std::string& key, int64_t fallback) {
  auto v = Get(key);
  if (!v) return fallback;
  try {
    size_t used = 0;
    int64_t r = std::stoll(*v, &used);
    return used == v->size() ? r : fallback;
  } catch (...) {
    return fallback;
  }
}

double Settings::GetDouble(const std::string& key, double fallback) {
  auto v = Get(key);
  if (!v) return fallback;
  try {
    return std::stod(*v);
  } catch (...) {
    return fallback;
  }
}

bool Settings::GetBool(const std::string& key, bool fallback) {
  auto v = Get(key);
  if (!v) return fallback;
  if (*v == "true" || *v == "1") return true;
  if (*v == "false" || *v == "0") return false;
  return fallback;
}

void Settings::Set(const std::string& key, const std::string& value) { Values()[key] = value; }

}  // namespace tt
