// Random bytes as what crosses the network: the game server's answer to a post
// (only `state` 1 acknowledges), the identity service's answer and the numbers and
// birthdays it is about, and a post to the local event server (method, path and
// body split at "\n--\n" lines). Nothing may crash or hang.
#include "engine/net/Form.h"
#include "fuzz/FuzzKit.h"
#include "services/identity/IDCardValidation.h"
#include "services/identity/RealNameVerify.h"
#include "services/server/NetSend.h"
#include "tools/events/EventServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  const std::string_view text = fuzz::Text(data, size);
  std::string why;
  NetSend::AnswerAcknowledges(std::string(text), why);
  tt::FormUnescape(text);
  RealNameVerify::ReadAnswer(text);
  RealNameVerify::IsAdult(text, DateTime::FromParts(2026, 6, 15));
  IDCardValidation::CheckIDCard(text);

  static tt::events::EventServer& server = *[] {
    auto* store = new tt::events::EventStore;  // lives for the run
    store->Open(":memory:");
    return new tt::events::EventServer(*store);
  }();
  auto [head, body] = fuzz::Split(text);
  auto [method, path] = fuzz::Split(head);
  tt::ServedRequest request;
  request.method = std::string(method);
  request.path = std::string(path);
  request.body = std::string(body);
  request.headers = {{"Content-Type", tt::kFormContentType}};
  server.Answer(request);
  return 0;
}
