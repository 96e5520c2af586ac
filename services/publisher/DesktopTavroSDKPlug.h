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
#include <set>
#include <string>

#include "engine/core/Json.h"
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
  // True the first time `key` is seen in this installation (remembered on disk).
  bool FirstTime(const std::string& key);
  // One line of the event log: the call, the event and `fields`.
  void Record(const char* call, const std::string& eventId, tt::OrderedJson fields);
  void Answer(const char* method, const std::string& json);

  ITavroCallbackSink& sink_;
  std::unique_ptr<EventLog> log_;
  std::string oncePath_;
  std::set<std::string> once_;
  int64_t seq_ = 0;
};

}  // namespace TavroSDK
