#pragma once
// The persistent key-value preference store: one SQLite file in the data
// directory. Every write is its own durable transaction, so a kill at any moment
// leaves the previous or the new value; writes that belong together go in one
// Batch. A store that cannot be opened or fails its integrity check is moved aside
// (kept for recovery) and replaced by an empty one.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
  // Every key and its value, by key.
  static std::vector<std::pair<std::string, std::string>> All();
  static int GetInt(const std::string& key, int fallback = 0);
  static bool SetInt(const std::string& key, int value);

  // The writes made while a Batch lives land together or not at all: a kill in
  // between leaves none of them. Batches nest; the outermost one commits. When a
  // write inside it fails, or the commit does, every write of the batch is rolled
  // back and the hooks given to OnRollback run, so their owners keep the change
  // pending for the next write.
  class Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Ends the batch now; false when its writes were rolled back (or, nested,
    // when one of them already failed).
    bool Commit();

   private:
    bool open_ = true;
  };
  // Inside a batch: `undo` runs if the batch is rolled back. Outside: ignored.
  static void OnRollback(std::function<void()> undo);
};

}  // namespace tt
