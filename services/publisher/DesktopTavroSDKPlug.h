#pragma once
// The plug-in on the desktop, where there is no publisher: log-in succeeds, no
// video is available unless the deployment says so, purchases fail closed, the
// sensitive-word check echoes, remote parameters come from the deployment
// settings. Analytics events go to a bounded JSON-lines log in the data directory
// ("analytics/events.jsonl", rotated), which shows exactly what would be reported.
//
// Settings: publisher.appKey (never logged), publisher.channel, publisher.banhao,
// publisher.onlineParams (object), publisher.organicInstall, publisher.abChannelId,
// publisher.desktop.videoReady, publisher.eventLog.maxBytes, publisher.eventLog.files.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/JsonWriter.h"
#include "services/publisher/EventLog.h"
#include "services/publisher/TavroSDKPlug.h"

namespace TavroSDK {

class DesktopTavroSDKPlug final : public ITavroSDKPlug {
 public:
  static constexpr const char* kLogFolder = "analytics";
  static constexpr const char* kLogFile = "events.jsonl";
  static constexpr const char* kOnceFile = "once.json";

  // `dataDir` "" keeps no event log.
  DesktopTavroSDKPlug(ITavroCallbackSink& sink, const std::string& dataDir);

  void initTavroSDK(bool splash, bool banner, bool interstitial, bool video) override;
  void onBackPressed() override;
  std::string getAppChannel() override;
  std::string getGameBanhao() override;
  void jumpToPrivacyPolicyView() override;
  void jumpToUserAgreementView() override;
  void showBanner(int32_t pos) override;
  void hideBanner() override;
  void showInters() override;
  void showInters(const std::string& slotId) override;
  void setTimeInterval(int32_t time) override;
  void playVideoAds() override;
  bool isVideoReady() override;

  void login() override;
  void switchLogin() override;
  std::string getLoginUserInfo() override;
  void overrideUserInfo() override {}
  bool isLocationInEea() override { return false; }
  void showGDPRDialogInGame() override;
  void jumpLeisureSubject() override;
  std::string checkSensitiveWord(const std::string& str) override { return str; }
  std::string getOnlineParamByKey(const std::string& key) override;
  void goEvaluate() override;
  void goFeedBack() override;
  int32_t getOrganicInstall() override;
  int32_t getABChannelId() override;

  void onEvent(const std::string& eventId, const std::string& label, int32_t count) override;
  void onEventOnlyOnce(const std::string& eventId, const std::string& label, int32_t count) override;
  void onDuration(const std::string& eventId, const std::string& label, int32_t ms) override;
  void onNewEvent(const std::string& eventId, const std::string& jsonProperties) override;
  void onNewEventOnlyOnce(const std::string& eventId, const std::string& jsonProperties) override;

  void buyProduct(const std::string& productId, const std::string& ext) override;
  void notifyProductResult(const std::string& orderId) override;

  // Null when the run keeps no event log.
  const EventLog* eventLog() const { return log_.get(); }

 private:
  // The once-only keys live back to back in one buffer; the spans are sorted by
  // key, so a new key needs no allocation of its own.
  struct OnceSpan {
    uint32_t offset, size;
  };
  std::string_view OnceKey(const OnceSpan& span) const;
  // False when `key` is already known.
  bool Remember(std::string_view key);
  // True the first time `key` is seen in this installation (remembered on disk).
  bool FirstTime(std::string_view key);
  // A line of the event log: the sequence, the clocks, the call and the event,
  // then the caller's fields, then EndLine writes it. Built in one reused buffer.
  tt::JsonWriter BeginLine(const char* call, const std::string& eventId);
  void EndLine(tt::JsonWriter& w);
  void RecordLabelled(const char* call, const std::string& eventId, const std::string& label, const char* countName,
                      int32_t count);
  void RecordProperties(const char* call, const std::string& eventId, const std::string& json);
  void Answer(const char* method, const std::string& json);

  ITavroCallbackSink& sink_;
  std::unique_ptr<EventLog> log_;
  std::string folder_, oncePath_, onceTmpPath_;
  std::string onceKeys_;
  std::vector<OnceSpan> once_;
  std::string line_, onceKey_, onceText_;
  int64_t seq_ = 0;
};

}  // namespace TavroSDK
