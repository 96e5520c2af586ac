#pragma once
// Deployment settings: values that differ per build or deployment (server
// addresses, service credentials, ad ids, switches). They come from
// config/default.json and an optional --config FILE laid over it; source code only
// names them.
#include <cstdint>
#include <optional>
#include <string>

namespace tt {

class Settings {
 public:
  // Loads a JSON object file; later loads override earlier keys. On failure logs
  // and returns false, keeping what was loaded before.
  static bool LoadFile(const std::string& path, std::string* error = nullptr);
  static bool LoadText(const std::string& json, std::string* error = nullptr);
  static void Clear();

  static std::optional<std::string> Get(const std::string& key);
  static std::string GetString(const std::string& key, const std::string& fallback = {});
  static int64_t GetInt(const std::string& key, int64_t fallback = 0);
  static double GetDouble(const std::string& key, double fallback = 0);
  static bool GetBool(const std::string& key, bool fallback = false);
  static void Set(const std::string& key, const std::string& value);  // tests, command line
};

}  // namespace tt
