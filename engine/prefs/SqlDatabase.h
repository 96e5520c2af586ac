#pragma once
// A SQLite database file of the caller's own tables, for tools that keep records
// (the development event server). Values travel as bound parameters, never as
// part of the SQL text. One connection; callers on several threads lock around it.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace tt {

class SqlDatabase {
 public:
  using Value = std::variant<std::nullptr_t, int64_t, std::string>;
  using Row = std::vector<std::string>;  // every column as text; NULL reads as ""

  SqlDatabase() = default;
  ~SqlDatabase();
  SqlDatabase(const SqlDatabase&) = delete;
  SqlDatabase& operator=(const SqlDatabase&) = delete;

  // Opens or creates the file (write-ahead log, durable commits).
  bool Open(const std::string& path, std::string* error = nullptr);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }

  // Statements without parameters, such as a schema.
  bool Exec(std::string_view sql, std::string* error = nullptr);
  // One statement with ?1, ?2 … bound to `params`; its rows are appended to `rows`.
  bool Run(std::string_view sql, const std::vector<Value>& params = {}, std::vector<Row>* rows = nullptr,
           std::string* error = nullptr);

 private:
  ::sqlite3* db_ = nullptr;
};

}  // namespace tt
