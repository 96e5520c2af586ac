/*
 * Holds settings as text in one process-wide map, with a second map of rules that decides what
 * loading may store. LoadFile reads a file and hands its text to LoadText, which parses it, checks
 * each entry through Accept and writes the accepted ones. The typed getters parse the stored text
 * on each call and return the fallback when it doesn't fit. Declare must run before loading for
 * its rules to matter, since values already stored aren't checked again.
 */
#include "engine/core/Settings.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace tt {

namespace {
std::map<std::string, std::string>& Values() {
  static std::map<std::string, std::string> v;
  return v;
}
std::map<std::string, Settings::Rule>& Rules() {
  static std::map<std::string, Settings::Rule> s;
  return s;
}

std::string Shown(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// What `rule` asks for, for the warning.
std::string Wanted(const Settings::Rule& rule) {
  const bool bounded = std::isfinite(rule.min) || std::isfinite(rule.max);
  // With only one finite bound, the other is still printed, as an infinity.
  const std::string range = bounded ? " from " + Shown(rule.min) + " to " + Shown(rule.max) : "";
  switch (rule.kind) {
    case Settings::Kind::Bool: return "true or false";
    case Settings::Kind::Int: return "a whole number" + range;
    case Settings::Kind::Number: return "a number" + range;
    case Settings::Kind::String: return "a text";
    case Settings::Kind::Object: return "a JSON object";
  }
  return "";
}

bool Fits(const Json& v, const Settings::Rule& rule) {
  auto inRange = [&](double d) { return std::isfinite(d) && d >= rule.min && d <= rule.max; };
  switch (rule.kind) {
    case Settings::Kind::Bool: return v.is_boolean();
    case Settings::Kind::Int:
      // Unsigned values are tested first because one above the int64_t maximum would be changed by
      // the signed read below.
      if (v.is_number_unsigned()) return inRange(static_cast<double>(v.get<uint64_t>()));
      return v.is_number_integer() && inRange(static_cast<double>(v.get<int64_t>()));
    case Settings::Kind::Number: return v.is_number() && inRange(v.get<double>());
    case Settings::Kind::String: return v.is_string();
    case Settings::Kind::Object: return v.is_object();
  }
  return false;
}

// False (after a warning) when the declared rules refuse the value.
bool Accept(const std::string& key, const Json& v) {
  const auto& rules = Rules();
  if (rules.empty()) return true;
  auto it = rules.find(key);
  if (it == rules.end()) {
    Logger::Warning("settings: unknown key \"" + key + "\" (no part of the game reads it)");
    return true;
  }
  if (Fits(v, it->second)) return true;
  constexpr size_t kShown = 60;
  // The replace handler keeps invalid UTF-8 in a value from throwing while the warning is built.
  std::string shown = v.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (shown.size() > kShown) shown = shown.substr(0, kShown) + "...";
  Logger::Warning("settings: \"" + key + "\" must be " + Wanted(it->second) + ", not " + shown + "; the default stands");
  return false;
}
}  // namespace

void Settings::Declare(std::vector<Rule> rules) {
  auto& s = Rules();
  s.clear();
  // A later rule with the same key replaces the earlier one.
  for (Rule& rule : rules) s[rule.key] = std::move(rule);
}

bool Settings::LoadText(const std::string& text, std::string* error) {
  std::string why;
  auto j = ParseJsonNested(text, kMaxDepth, why);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "settings are not a JSON object" + (why.empty() ? "" : " (" + why + ")");
    return false;
  }
  // Strings are stored bare and other values as JSON text, so true becomes "true" and 5 becomes
  // "5". A refused entry is skipped without stopping the rest.
  for (auto& [k, v] : j.items())
    if (Accept(k, v)) Values()[k] = v.is_string() ? v.get<std::string>() : v.dump();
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
    // stoll stops at the first character it can't use, so comparing lengths refuses "12abc" and
    // "3.5". Empty or out-of-range text throws and also ends in the fallback.
    return used == v->size() ? r : fallback;
  } catch (...) {
    return fallback;
  }
}

double Settings::GetDouble(const std::string& key, double fallback) {
  auto v = Get(key);
  if (!v) return fallback;
  try {
    size_t used = 0;
    const double r = std::stod(*v, &used);
    // stod accepts "inf" and "nan", so the finite test is needed besides the length check.
    return used == v->size() && std::isfinite(r) ? r : fallback;
  } catch (...) {
    return fallback;
  }
}

bool Settings::GetBool(const std::string& key, bool fallback) {
  auto v = Get(key);
  if (!v) return fallback;
  // Matches exact text only; "True" or "yes" gives the fallback.
  if (*v == "true" || *v == "1") return true;
  if (*v == "false" || *v == "0") return false;
  return fallback;
}

void Settings::Set(const std::string& key, const std::string& value) { Values()[key] = value; }

}  // namespace tt
