/*
 * Turns one HTTP request into one stored event and a JSON reply. Answer checks the method, the
 * command, the content type and the body in that order, and the first check that fails picks the
 * status. Only a request that passes them all takes the lock, which covers both storing and
 * printing, so lines print in the order their rows were stored.
 */
#include "tools/events/EventServer.h"

#include <chrono>
#include <ctime>

#include "engine/core/Json.h"
#include "engine/net/Form.h"
#include "services/server/LogRecords.h"

namespace tt::events {

namespace {
ServedReply Refuse(int status, const std::string& why) {
  Json body = {{"code", std::to_string(status)}, {"error", why}, {"state", 0}};
  return ServedReply::Json(body.dump(), status);
}

std::string ClockText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}
}  // namespace

EventServer::EventServer(EventStore& store, std::function<void(const std::string&)> printLine)
    : store_(store), printLine_(std::move(printLine)) {}

ServedReply EventServer::Answer(const ServedRequest& request) {
  if (request.method != "POST") return Refuse(405, "only POST is accepted");
  const std::string cmd = request.path.empty() ? "" : request.path.substr(1);
  if (!IsCTSCommand(cmd) && cmd != "Req_heart") return Refuse(404, "unknown command \"" + cmd + "\"");
  // rfind at position 0 is a prefix test, so a type followed by parameters such as a charset still
  // passes.
  if (request.Header("Content-Type").rfind(kFormContentType, 0) != 0)
    return Refuse(415, std::string("the body must be ") + kFormContentType);
  const std::string data = FormUnescape(request.body);
  // The false argument makes bad JSON come back as a discarded value instead of an exception.
  const Json record = Json::parse(data, nullptr, false);
  if (record.is_discarded() || !record.is_object()) return Refuse(400, "the body is not a JSON record");

  const std::time_t now = std::time(nullptr);
  std::lock_guard lock(mutex_);
  std::string error;
  if (!store_.Add(cmd, data, static_cast<int64_t>(now), &error)) return Refuse(500, "cannot store the event: " + error);
  if (printLine_) printLine_(ClockText(now) + "  " + cmd + "  " + data);
  return ServedReply::Json(R"({"code":"0","error":"","state":1})");
}

}  // namespace tt::events
