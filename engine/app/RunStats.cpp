/*
 * Holds the values of a run report in two process-wide maps, one of typed values and one of JSON
 * text. Setters overwrite by key, getters answer with the fallback when the kind does not fit, and
 * Clear empties both maps.
 */
#include "engine/app/RunStats.h"

namespace tt {

namespace {
// Built on first use, so it is ready even for code that runs during static initialisation.
std::map<std::string, RunStats::Value>& M() {
  static std::map<std::string, RunStats::Value> m;
  return m;
}
std::map<std::string, std::string>& J() {
  static std::map<std::string, std::string> j;
  return j;
}
}  // namespace

void RunStats::Set(const std::string& key, Value v) { M()[key] = std::move(v); }

void RunStats::Add(const std::string& key, int64_t delta) {
  // A new key starts as integer 0, the variant's first kind. A value of another kind is replaced:
  // 2.5 plus a delta of 3 becomes 3.
  auto& v = M()[key];
  if (auto p = std::get_if<int64_t>(&v))
    *p += delta;
  else
    v = delta;
}

int64_t RunStats::GetInt(const std::string& key, int64_t fallback) {
  auto it = M().find(key);
  if (it == M().end()) return fallback;
  if (auto p = std::get_if<int64_t>(&it->second)) return *p;
  return fallback;
}

double RunStats::GetDouble(const std::string& key, double fallback) {
  auto it = M().find(key);
  if (it == M().end()) return fallback;
  if (auto d = std::get_if<double>(&it->second)) return *d;
  if (auto i = std::get_if<int64_t>(&it->second)) return static_cast<double>(*i);
  return fallback;
}

std::string RunStats::GetString(const std::string& key, const std::string& fallback) {
  auto it = M().find(key);
  if (it == M().end()) return fallback;
  if (auto s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}

const std::map<std::string, RunStats::Value>& RunStats::All() { return M(); }
// Stored as given, without parsing, so the caller must pass valid JSON.
void RunStats::SetJson(const std::string& key, std::string json) { J()[key] = std::move(json); }
const std::map<std::string, std::string>& RunStats::AllJson() { return J(); }
void RunStats::Clear() {
  M().clear();
  J().clear();
}

}  // namespace tt
