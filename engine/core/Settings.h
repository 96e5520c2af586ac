#pragma once
// Deployment settings: values that differ per build or deployment (server
// addresses, service credentials, ad ids, switches). They come from
// config/default.json and an optional --config FILE laid over it; source code only
// names them.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tt {

class Settings {
 public:
  // Deepest nesting of arrays and objects a settings file may have.
  static constexpr int kMaxDepth = 32;

  // What a key holds: its JSON type and, for numbers, the range the code that
  // reads it accepts.
  enum class Kind { Bool, Int, Number, String, Object };
  struct Rule {
    std::string key;
    Kind kind = Kind::String;
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
  };
  // The keys this build reads. Once declared, every loaded value is checked: a
  // value of the wrong type or out of range is a warning naming the key and is not
  // taken, so the value loaded before it, or the reader's default, stands; a key
  // no rule names is a warning and is kept. Without a declaration nothing is
  // checked. Set() is never checked.
  static void Declare(std::vector<Rule> rules);

  // Loads a JSON object file; later loads override earlier keys. On failure logs
  // and returns false, keeping what was loaded before.
  static bool LoadFile(const std::string& path, std::string* error = nullptr);
  static bool LoadText(const std::string& json, std::string* error = nullptr);
  static void Clear();

  static std::optional<std::string> Get(const std::string& key);
  static std::string GetString(const std::string& key, const std::string& fallback = {});
  // The fallback also for a value that is not a whole number / a finite number.
  static int64_t GetInt(const std::string& key, int64_t fallback = 0);
  static double GetDouble(const std::string& key, double fallback = 0);
  static bool GetBool(const std::string& key, bool fallback = false);
  static void Set(const std::string& key, const std::string& value);  // tests, command line
};

}  // namespace tt
