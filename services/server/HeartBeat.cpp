/*
 * Posts a keep-alive record whenever accumulated frame time reaches the interval. Update paces
 * PostUrl, and request_ ties them together: it is non-zero from the send until the answer callback
 * or OnDestroy zeroes it, and meanwhile holds back another post.
 */
#include "Frame/app/AppConstant.h"
#include "Frame/store/JUserDataMgr.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "services/server/LogDataTool.h"
#include "services/server/NetSend.h"
#include "services/server/NetUrl.h"

void HeartBeat::OnDestroy() {
  // The answer callback captures this, so a pending request must not outlive the component.
  tt::Http::Cancel(request_);
  request_ = 0;
}

void HeartBeat::Update() {
  timer += tt::Time::deltaTime();
  if (timer < IntervalTimes) return;
  // Taken off before the request_ check, so a skipped beat is not made up later; 30.2 s leaves 0.2
  // s towards the next.
  timer -= IntervalTimes;
  if (request_) {
    Log::Debug("HeartBeat: the last heartbeat is still on its way; this one is skipped");
    return;
  }
  PostUrl();
}

void HeartBeat::PostUrl() {
  if (request_ || NetUrl::Url().empty()) return;
  Req_heart beat;
  beat.userid = JUserDataMgr::Instance().GetUserID();
  beat.ver = AppConstant::Version;
  tt::HttpRequest post = NetUrl::Post("Req_heart", LogDataTool::ToJson(beat));
  // The answer is not read: a heartbeat only has to arrive.
  request_ = tt::Http::Send(post, [this, url = post.url](const tt::HttpResponse& answer) {
    request_ = 0;
    if (!answer.ok()) Log::DebugError(answer.error + "：" + url);
  });
}
