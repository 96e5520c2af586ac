#pragma once
// The event server's records: one row per post it accepted, in an SQLite file.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/prefs/SqlDatabase.h"

namespace tt::events {

struct StoredEvent {
  int64_t id = 0;
  int64_t receivedAt = 0;  // Unix seconds
  std::string cmd;         // the command, e.g. "Req_WarInfo" (heartbeats are "Req_heart")
  std::string data;        // the record's JSON, as decoded from the post
};

class EventStore {
 public:
  bool Open(const std::string& path, std::string* error = nullptr);
  bool Add(const std::string& cmd, const std::string& data, int64_t receivedAt, std::string* error = nullptr);
  std::vector<StoredEvent> All(std::string* error = nullptr);

 private:
  SqlDatabase db_;
};

}  // namespace tt::events
