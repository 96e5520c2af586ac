#pragma once
// The development stand-in for the game server. It takes the game's posts (POST
// base + command, form content type, the record's JSON as the form-encoded body),
// stores each in the event store and answers with the acknowledgement
// {"code":"0","error":"","state":1}. Anything else is refused with `state` 0 and an
// HTTP status saying why, so a client fault shows at once. Answer() is safe to call
// from the HTTP server's threads.
#include <functional>
#include <mutex>
#include <string>

#include "engine/net/HttpServer.h"
#include "tools/events/EventStore.h"

namespace tt::events {

class EventServer {
 public:
  // `printLine` (optional) gets one line per accepted post.
  EventServer(EventStore& store, std::function<void(const std::string&)> printLine = {});

  ServedReply Answer(const ServedRequest& request);

 private:
  EventStore& store_;
  std::function<void(const std::string&)> printLine_;
  std::mutex mutex_;
};

}  // namespace tt::events
