#include "engine/app/RunStats.h"

namespace tt {

namespace {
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

const std::map<std::string, RunStats::Value>& RunStats::All() { return M(); }
void RunStats::SetJson(const std::string& key, std::string json) { J()[key] = std::move(json); }
const std::map<std::string, std::string>& RunStats::AllJson() { return J(); }
void RunStats::Clear() {
  M().clear();
  J().clear();
}

}  // namespace tt
