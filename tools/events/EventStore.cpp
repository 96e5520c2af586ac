/*
 * Keeps events in one SQLite table. Open creates the table when it is absent and has to succeed
 * before Add or All; ids grow with each insert, so All returns events in the order they were
 * added.
 */
#include "tools/events/EventStore.h"

namespace tt::events {

bool EventStore::Open(const std::string& path, std::string* error) {
  return db_.Open(path, error) &&
         db_.Exec("CREATE TABLE IF NOT EXISTS events("
                  " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                  " received_at INTEGER NOT NULL,"
                  " cmd TEXT NOT NULL,"
                  " data TEXT NOT NULL)",
                  error);
}

bool EventStore::Add(const std::string& cmd, const std::string& data, int64_t receivedAt, std::string* error) {
  // The values are bound to ?1 to ?3, so quotes inside the JSON need no escaping.
  return db_.Run("INSERT INTO events(received_at, cmd, data) VALUES(?1, ?2, ?3)", {receivedAt, cmd, data}, nullptr, error);
}

std::vector<StoredEvent> EventStore::All(std::string* error) {
  std::vector<SqlDatabase::Row> rows;
  db_.Run("SELECT id, received_at, cmd, data FROM events ORDER BY id", {}, &rows, error);
  std::vector<StoredEvent> out;
  out.reserve(rows.size());
  // The indexes follow the column order of the SELECT above; change the two together.
  for (auto& r : rows) out.push_back({std::stoll(r[0]), std::stoll(r[1]), std::move(r[2]), std::move(r[3])});
  return out;
}

}  // namespace tt::events
