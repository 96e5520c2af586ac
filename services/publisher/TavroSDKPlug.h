#pragma once
// The publisher's native plug-in as the game sees it: one method per plug-in call
// (the plug-in's own method names), and a sink its asynchronous answers go to.
//
// A backend stands behind this interface: the desktop one (DesktopTavroSDKPlug),
// a JNI one on Android, a recording fake in tests. Answers may be sent from any
// thread; the sink queues them and the main thread delivers them (SDKCallbackQueue).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace TavroSDK {

// Where a backend sends its answers: the method name of the receiver on
// "TavroSDKManager" and one JSON text. Thread-safe.
class ITavroCallbackSink {
 public:
  virtual ~ITavroCallbackSink() = default;
  virtual void Send(const std::string& method, const std::string& data) = 0;
};

class ITavroSDKPlug {
 public:
  virtual ~ITavroSDKPlug() = default;

  // ---- ads ----
  virtual void initTavroSDK(bool splash, bool banner, bool interstitial, bool video) = 0;
  virtual void onBackPressed() = 0;
  virtual std::string getAppChannel() = 0;
  virtual std::string getGameBanhao() = 0;
  virtual void jumpToPrivacyPolicyView() = 0;
  virtual void jumpToUserAgreementView() = 0;
  virtual void showBanner(int32_t pos) = 0;
  virtual void hideBanner() = 0;
  virtual void showInters() = 0;
  virtual void showInters(const std::string& slotId) = 0;
  virtual void setTimeInterval(int32_t time) = 0;
  virtual void playVideoAds() = 0;
  virtual bool isVideoReady() = 0;

  // ---- user ----
  virtual void login() = 0;
  virtual void switchLogin() = 0;
  virtual std::string getLoginUserInfo() = 0;
  virtual void overrideUserInfo() = 0;
  virtual bool isLocationInEea() = 0;
  virtual void showGDPRDialogInGame() = 0;
  virtual void jumpLeisureSubject() = 0;
  virtual std::string checkSensitiveWord(const std::string& str) = 0;
  virtual std::string getOnlineParamByKey(const std::string& key) = 0;
  virtual void goEvaluate() = 0;
  virtual void goFeedBack() = 0;
  virtual int32_t getOrganicInstall() = 0;
  virtual int32_t getABChannelId() = 0;

  // ---- analytics ----
  virtual void onEvent(const std::string& eventId, const std::string& label, int32_t count) = 0;
  virtual void onEventOnlyOnce(const std::string& eventId, const std::string& label, int32_t count) = 0;
  virtual void onDuration(const std::string& eventId, const std::string& label, int32_t ms) = 0;
  virtual void onNewEvent(const std::string& eventId, const std::string& jsonProperties) = 0;
  virtual void onNewEventOnlyOnce(const std::string& eventId, const std::string& jsonProperties) = 0;

  // ---- purchases ----
  virtual void buyProduct(const std::string& productId, const std::string& ext) = 0;
  virtual void notifyProductResult(const std::string& orderId) = 0;
};

// The process's plug-in: made on first use by the factory (the platform's backend
// unless replaced) and kept until ProcessState::Reset.
class TavroSDKPlug {
 public:
  // Null when the backend cannot be made.
  using Factory = std::function<std::unique_ptr<ITavroSDKPlug>(ITavroCallbackSink& sink)>;

  // A handle to the plug-in, made now if there is none yet; null on failure.
  static ITavroSDKPlug* Handle();
  // Replaces the factory (tests, another platform) and drops the current plug-in.
  static void SetFactory(Factory factory);
  // The backend of the platform this build runs on.
  static std::unique_ptr<ITavroSDKPlug> CreatePlatformPlug(ITavroCallbackSink& sink);
};

}  // namespace TavroSDK
