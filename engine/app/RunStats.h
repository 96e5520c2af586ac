#pragma once
// What a run reports on exit (--report): the game fills in its own fields (level,
// result, score, ...) as it plays; the app adds frames, steps and times.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace tt {

class RunStats {
 public:
  using Value = std::variant<int64_t, double, std::string, bool>;
  static void Set(const std::string& key, Value v);
  static void Add(const std::string& key, int64_t delta);
  static int64_t GetInt(const std::string& key, int64_t fallback = 0);
  // A number (an integer counts too) or a text; the fallback when absent or of another kind.
  static double GetDouble(const std::string& key, double fallback = 0);
  static std::string GetString(const std::string& key, const std::string& fallback = {});
  static const std::map<std::string, Value>& All();
  // Structured parts of the report (a list of levels, the save), as JSON text.
  static void SetJson(const std::string& key, std::string json);
  static const std::map<std::string, std::string>& AllJson();
  static void Clear();
};

}  // namespace tt
