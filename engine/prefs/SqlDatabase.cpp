/*
 * Wraps one SQLite connection for SQL supplied by the caller. Open() replaces any earlier
 * connection and leaves none behind on failure. Exec() runs plain scripts, while Run() prepares a
 * statement, binds its values, steps through the rows and finalizes it. Failures return false and,
 * if the caller passed a string, leave SQLite's message in it.
 */
#include "engine/prefs/SqlDatabase.h"

#include <sqlite3.h>

namespace tt {

namespace {
bool Fail(sqlite3* db, std::string* error) {
  if (error) *error = db ? sqlite3_errmsg(db) : "no database is open";
  return false;
}
}  // namespace

SqlDatabase::~SqlDatabase() { Close(); }

bool SqlDatabase::Open(const std::string& path, std::string* error) {
  Close();
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // The message belongs to the connection, so it is copied before Close() drops it.
    Fail(db_, error);
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  if (!Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", error)) {
    Close();
    return false;
  }
  return true;
}

void SqlDatabase::Close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqlDatabase::Exec(std::string_view sql, std::string* error) {
  if (!db_) return Fail(db_, error);
  // A string_view need not end in a zero byte, which sqlite3_exec requires.
  const std::string text(sql);
  char* message = nullptr;
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  if (error) *error = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

bool SqlDatabase::Run(std::string_view sql, const std::vector<Value>& params, std::vector<Row>* rows, std::string* error) {
  if (!db_) return Fail(db_, error);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) return Fail(db_, error);
  for (size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1: params[0] fills ?1.
    const int at = static_cast<int>(i) + 1;
    if (auto* n = std::get_if<int64_t>(&params[i]))
      sqlite3_bind_int64(st, at, *n);
    else if (auto* s = std::get_if<std::string>(&params[i]))
      sqlite3_bind_text(st, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    else
      sqlite3_bind_null(st, at);
  }
  int step;
  // Steps to the end even when no rows are wanted, so the statement runs to completion.
  while ((step = sqlite3_step(st)) == SQLITE_ROW) {
    if (!rows) continue;
    Row row;
    for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      row.emplace_back(text ? text : "", text ? sqlite3_column_bytes(st, c) : 0);
    }
    rows->push_back(std::move(row));
  }
  const bool ok = step == SQLITE_DONE;
  // Read before finalizing, while the connection still holds this step's error.
  if (!ok) Fail(db_, error);
  sqlite3_finalize(st);
  return ok;
}

}  // namespace tt
