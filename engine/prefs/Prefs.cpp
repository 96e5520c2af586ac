/*
 * Stores string pairs in one SQLite table through a single connection and three prepared
 * statements, all held by one Store. The public calls reach it through S(), which sets up an
 * in-memory database when none is open, so reads and writes work before Open() and after Close().
 * Outside a Batch a write commits by itself. Inside one, writes share a transaction, and the Store
 * carries its depth, its failure flag and the undo hooks until the outermost Commit() settles
 * them.
 */
#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace fs = std::filesystem;

namespace tt {

namespace {
struct Store : Singleton<Store> {
  sqlite3* db = nullptr;
  std::string path;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  // The open batch: its depth, whether a write in it failed, what to undo.
  int depth = 0;
  // Stays set until the outermost batch ends, so one failed write at any depth turns the final
  // commit into a rollback.
  bool failed = false;
  std::vector<std::function<void()>> undo;
  ~Store() { CloseDb(); }
  void CloseDb() {
    // Statements go first: sqlite3_close refuses a connection that still has unfinalized
    // statements and would leave it open.
    for (auto* s : {get, put, del})
      if (s) sqlite3_finalize(s);
    get = put = del = nullptr;
    if (db) sqlite3_close(db);
    db = nullptr;
  }
};

bool Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    Logger::Error(std::string("prefs: ") + (err ? err : "sqlite error") + " in " + sql);
    sqlite3_free(err);
    return false;
  }
  return true;
}

bool Prepare(Store& s) {
  // The upsert lets one statement serve new and existing keys. The order of && stops at the first
  // statement that fails to compile.
  return sqlite3_prepare_v2(s.db, "SELECT value FROM prefs WHERE key = ?1", -1, &s.get, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(s.db, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", -1,
                            &s.put, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?1", -1, &s.del, nullptr) == SQLITE_OK;
}

// Opens the file and checks it is a sound store; false leaves nothing open.
bool TryOpen(Store& s, const std::string& path) {
  // SQLite usually hands back a handle even when opening fails, so CloseDb() must still run on it.
  if (sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    s.CloseDb();
    return false;
  }
  // Waits up to two seconds for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(s.db, 2000);
  bool ok = Exec(s.db, "PRAGMA journal_mode=WAL") && Exec(s.db, "PRAGMA synchronous=FULL") &&
            Exec(s.db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
  if (ok) {
    sqlite3_stmt* q = nullptr;
    // quick_check answers with a single row "ok" for a sound file and with descriptions of the
    // problems otherwise, so the first row decides.
    ok = sqlite3_prepare_v2(s.db, "PRAGMA quick_check", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW &&
         std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))) == "ok";
    if (q) sqlite3_finalize(q);
  }
  ok = ok && Prepare(s);
  if (!ok) s.CloseDb();
  return ok;
}

// The way to the store for everything but Open() and Close(). If even the in-memory database
// fails, the statements stay null, which is why callers test them.
Store& S() {
  Store& store = Store::Instance();
  if (!store.db) {
    // No Open() yet: an in-memory store (tests, tools).
    if (sqlite3_open(":memory:", &store.db) == SQLITE_OK) {
      Exec(store.db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
      Prepare(store);
      store.path = ":memory:";
    }
  }
  return store;
}

// Passing the length keeps embedded zero bytes: "a\0b" binds as 3 bytes. SQLITE_TRANSIENT makes
// SQLite copy the text, so v may die before the step.
void Bind(sqlite3_stmt* st, int i, const std::string& v) { sqlite3_bind_text(st, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
}  // namespace

// True also when a damaged store was replaced by an empty one. False means the data now lives in
// memory.
bool Prefs::Open(const std::string& dataDir) {
  Store& store = Store::Instance();
  store.CloseDb();
  if (!Files::EnsureDir(dataDir)) {
    Logger::Error("prefs: cannot create data directory " + dataDir);
    // Called for its effect: it creates the in-memory store and sets the path to ":memory:".
    S();
    return false;
  }
  std::string path = (fs::path(dataDir) / "prefs.sqlite").string();
  if (TryOpen(store, path)) {
    store.path = path;
    return true;
  }
  // Keep the damaged file (and its journal) aside for recovery, start empty. A
  // copy kept earlier is never replaced: a second damage within the same second
  // gets a counter.
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::string aside = path + ".damaged-" + std::to_string(stamp);
  std::error_code ec;
  // If the name for second 1700000000 is taken, tries the same name with "-1", then "-2". The -wal
  // name is tested too, so no kept journal is overwritten.
  for (int n = 1; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n)
    aside = path + ".damaged-" + std::to_string(stamp) + "-" + std::to_string(n);
  // The journal files must move along, because SQLite finds them by name and would pair an old
  // -wal with the new database. The error code is ignored: they often don't exist.
  fs::rename(path, aside, ec);
  for (const char* ext : {"-wal", "-shm"}) fs::rename(path + ext, aside + ext, ec);
  Logger::Error("prefs: store " + path + " could not be opened or is damaged; kept as " + aside + ", starting empty");
  if (TryOpen(store, path)) {
    store.path = path;
    return true;
  }
  Logger::Error("prefs: cannot create " + path + "; progress is kept in memory only");
  S();
  return false;
}

void Prefs::Close() {
  if (Store::Exists()) Store::Instance().CloseDb();
}

const std::string& Prefs::FilePath() { return S().path; }

std::optional<std::string> Prefs::Get(const std::string& key) {
  Store& s = S();
  if (!s.get) return std::nullopt;
  // Binding to a statement that is still mid-step fails, so it is reset first.
  sqlite3_reset(s.get);
  Bind(s.get, 1, key);
  std::optional<std::string> out;
  if (sqlite3_step(s.get) == SQLITE_ROW) {
    auto* txt = reinterpret_cast<const char*>(sqlite3_column_text(s.get, 0));
    out = std::string(txt ? txt : "", sqlite3_column_bytes(s.get, 0));
  }
  // Ends the read; a SELECT left on its row would keep its read transaction open.
  sqlite3_reset(s.get);
  return out;
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) { return Get(key).value_or(fallback); }

// A key stored with an empty value counts as present.
bool Prefs::HasKey(const std::string& key) { return Get(key).has_value(); }

bool Prefs::SetString(const std::string& key, const std::string& value) {
  Store& s = S();
  if (!s.put) return false;
  sqlite3_reset(s.put);
  Bind(s.put, 1, key);
  Bind(s.put, 2, value);
  bool ok = sqlite3_step(s.put) == SQLITE_DONE;
  sqlite3_reset(s.put);
  if (!ok) {
    Logger::Error("prefs: cannot write key " + key + ": " + sqlite3_errmsg(s.db));
    if (s.depth > 0) s.failed = true;
  }
  return ok;
}

// Deleting a key that doesn't exist also succeeds.
bool Prefs::DeleteKey(const std::string& key) {
  Store& s = S();
  if (!s.del) return false;
  sqlite3_reset(s.del);
  Bind(s.del, 1, key);
  bool ok = sqlite3_step(s.del) == SQLITE_DONE;
  sqlite3_reset(s.del);
  if (!ok && s.depth > 0) s.failed = true;
  return ok;
}

bool Prefs::DeleteAll() { return S().db && Exec(S().db, "DELETE FROM prefs"); }

std::vector<std::pair<std::string, std::string>> Prefs::All() {
  std::vector<std::pair<std::string, std::string>> out;
  sqlite3_stmt* q = nullptr;
  if (!S().db || sqlite3_prepare_v2(S().db, "SELECT key, value FROM prefs ORDER BY key", -1, &q, nullptr) != SQLITE_OK) return out;
  auto text = [q](int col) {
    auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q, col));
    return std::string(t ? t : "", sqlite3_column_bytes(q, col));
  };
  while (sqlite3_step(q) == SQLITE_ROW) out.emplace_back(text(0), text(1));
  sqlite3_finalize(q);
  return out;
}

int Prefs::GetInt(const std::string& key, int fallback) {
  auto v = Get(key);
  if (!v) return fallback;
  // stoi throws on text without a leading number and on values outside int, and both give the
  // fallback. "12abc" reads as 12.
  try {
    return std::stoi(*v);
  } catch (...) {
    return fallback;
  }
}

bool Prefs::SetInt(const std::string& key, int value) { return SetString(key, std::to_string(value)); }

Prefs::Batch::Batch() {
  Store& s = S();
  // Just the outermost batch begins a transaction. IMMEDIATE takes the write lock now, so a
  // competing writer shows up here and not halfway through the batch.
  if (s.depth++ == 0) {
    s.failed = !s.db || !Exec(s.db, "BEGIN IMMEDIATE");
    s.undo.clear();
  }
}

Prefs::Batch::~Batch() {
  if (open_) Commit();
}

bool Prefs::Batch::Commit() {
  if (!open_) return false;
  // Cleared first, so a later Commit() or the destructor can't lower the depth a second time.
  open_ = false;
  Store& s = S();
  if (--s.depth > 0) return !s.failed;
  bool ok = !s.failed && Exec(s.db, "COMMIT");
  if (!ok) {
    // Some errors make SQLite roll back by itself. Autocommit is then on again, and another
    // ROLLBACK would just log an error.
    if (s.db && !sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK");
    Logger::Error("prefs: a batch of writes was rolled back; its changes stay pending");
    // Moved out before the hooks run, since a hook that opens a new batch clears s.undo while this
    // loop is going.
    auto undo = std::move(s.undo);
    for (auto& u : undo) u();
  }
  s.undo.clear();
  s.failed = false;
  return ok;
}

void Prefs::OnRollback(std::function<void()> undo) {
  Store& s = S();
  if (s.depth > 0 && undo) s.undo.push_back(std::move(undo));
}

}  // namespace tt
