/*
 * Sends queued events to the game server one at a time. Update paces PostUrl, which posts the
 * queue's head together with its serial, and OnAnswer judges the reply and asks the queue to
 * remove that serial. ready_ and request_ carry the state between them: while a post is in flight
 * ready_ is false and the timer stands still, so the next interval is counted from the answer.
 */
#include "services/server/NetSend.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "services/server/LogDataTool.h"
#include "services/server/NetUrl.h"

namespace {

tt::ResettableStatic<NetSend*> g_instance{nullptr};

}  // namespace

bool NetSend::AnswerAcknowledges(const std::string& body, std::string& why) {
  // Parsing with exceptions off yields a discarded value for malformed text, which the next test
  // catches.
  const tt::Json j = tt::Json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    constexpr size_t kShown = 80;
    std::string shown = body.substr(0, kShown);
    // Control characters such as line breaks are masked so the excerpt stays on one log line.
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    why = body.empty() ? "empty answer" : "answer is not a JSON object: " + shown;
    return false;
  }
  auto state = j.find("state");
  if (state == j.end()) {
    why = "answer has no state";
    return false;
  }
  // The text "1" and the fraction 1.0 both fail here, before the value is compared.
  if (!state->is_number_integer()) {
    why = "state is not an integer: " + state->dump();
    return false;
  }
  if (state->get<int64_t>() != 1) {
    why = "state " + state->dump();
    return false;
  }
  return true;
}

NetSend* NetSend::Instace() { return g_instance.get(); }

void NetSend::Awake() {
  g_instance = this;
  line_.reserve(kLineRoom);
}

void NetSend::OnDestroy() {
  tt::Http::Cancel(request_);
  request_ = 0;
  // A newer NetSend may have registered itself since; its pointer must stay.
  if (g_instance.get() == this) g_instance = nullptr;
}

void NetSend::Update() {
  if (!ready_) return;
  timer += tt::Time::deltaTime();
  if (timer < IntervalTimes) return;
  ready_ = false;
  timer -= IntervalTimes;
  PostUrl();
}

void NetSend::PostUrl() {
  if (request_) return;
  const auto& queue = LogDataTool::GetPosDatas().Datas;
  if (queue.empty()) {
    // Update cleared ready_ before calling; without setting it back the timer would not run again.
    ready_ = true;
    return;
  }
  if (NetUrl::Url().empty()) {
    if (!toldNoServer_) {
      toldNoServer_ = true;
      line_.assign("NetSend: no server address (");
      line_ += NetUrl::DebugModel() ? NetUrl::kDebugKey : NetUrl::kReleaseKey;
      line_ += "); events stay queued";
      Log::Debug(line_);
    }
    ready_ = true;
    return;
  }
  const ReqData& head = queue.front();
  // Taken at posting time, because the head may be dropped or cleared before the answer arrives.
  const uint64_t serial = LogDataTool::HeadSerial();
  tt::HttpRequest post = NetUrl::Post(head.cmd, head.data);
  ready_ = false;
  request_ = tt::Http::Send(post, [this, serial, url = post.url](const tt::HttpResponse& answer) { OnAnswer(answer, serial, url); });
}

void NetSend::OnAnswer(const tt::HttpResponse& answer, uint64_t serial, const std::string& url) {
  // Reset before the outcome is judged, so failures also let the timer run towards the next
  // attempt.
  request_ = 0;
  ready_ = true;
  if (!answer.ok()) {
    Log::DebugError(answer.error + "：" + url);
    return;
  }
  std::string why;
  if (!AnswerAcknowledges(answer.body, why)) {
    Log::DebugError("not acknowledged (" + why + ")：" + url);
    return;
  }
  if (!LogDataTool::RemoveHead(serial)) Log::Debug("NetSend: " + url + " was acknowledged after its entry left the queue");
}
