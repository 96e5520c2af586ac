#pragma once
// The persistent key-value preference store: one SQLite file in the data
// directory. Every write is its own durable transaction, so a kill at any moment
// leaves the previous or the new value. A store that cannot be opened or fails its
// integrity check is moved aside (kept for recovery) and replaced by an empty one.
#include <optional>
#include <string>

namespace tt {

class Prefs {
 public:
  // Opens (or creates) DIR/prefs.sqlite. Without Open, the store lives in memory.
  static bool Open(const std::string& dataDir);
  static void Close();
  static const std::string& FilePath();

  static std::optional<std::string> Get(const std::string& key);
  static std::string GetString(const std::string& key, const std::string& fallback = {});
  static bool HasKey(const std::string& key);
  static bool SetString(const std::string& key, const std::string& value);
  static bool DeleteKey(const std::string& key);
  static bool DeleteAll();
  static int GetInt(const std::string& key, int fallback = 0);
  static bool SetInt(const std::string& key, int value);
};

}  // namespace tt
