/*
 * Passes the static ad calls to the platform picked at compile time, and turns the plug-in's text
 * answers into events. On Android the calls go through the plug-in handle. An answer is parsed for
 * its code, and one without a code raises no event. A video ties both directions together:
 * ShowVideoAds stores the place's name and sets TimeModule::IsLookVideo, and the rewarded answer
 * clears the flag, reports under the stored name and then raises VideoPlayOver.
 */
#include "services/publisher/AdsManager.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "services/publisher/PlugCall.h"
#include "services/publisher/ReportManager.h"
#include "services/publisher/SdkDefine.h"
#include "services/publisher/TimeModule.h"
#include "services/publisher/Util.h"

namespace TavroSDK {

namespace {
#ifdef TT_PLATFORM_IOS
using Platform = AdsIOS;
#else
using Platform = AdsAndroid;
#endif

// The place that asked for the video being shown, for its result report.
tt::ResettableStatic<std::string> g_videoName;

const char* Bool(bool b) { return b ? "True" : "False"; }

// The code "0" is success and any other code a failure. The answer's code does not say which place
// asked, so the name comes from the latest ShowVideoAds call.
void ReportVideoResult(const std::string& code) {
  ReportManager* r = ReportManager::Instance();
  if (!r) return;
  if (code == "0") r->NewReportVideoSuccess(g_videoName.get());
  else r->NewReportVideoFail(g_videoName.get());
}
}  // namespace

using detail::Plug;
using detail::PlugOr;

const char* EAdsCallBackName(EAdsCallBack kind) {
  switch (kind) {
    case EAdsCallBack::onSplashShowCallback: return "onSplashShowCallback";
    case EAdsCallBack::onSplashCloseCallback: return "onSplashCloseCallback";
    case EAdsCallBack::onSplashClickCallback: return "onSplashClickCallback";
    case EAdsCallBack::onBannerShowCallback: return "onBannerShowCallback";
    case EAdsCallBack::onBannerCloseCallback: return "onBannerCloseCallback";
    case EAdsCallBack::onBannerClickCallback: return "onBannerClickCallback";
    case EAdsCallBack::onInterstitialShowCallback: return "onInterstitialShowCallback";
    case EAdsCallBack::onInterstitialCloseCallback: return "onInterstitialCloseCallback";
    case EAdsCallBack::onInterstitialClickCallback: return "onInterstitialClickCallback";
  }
  // Reached by a number outside the enum cast to it; the log line then simply lacks the name.
  return "";
}


// ---------------------------------------------------------------- calls

void AdsManager::InitAdsSdk(bool splash, bool banner, bool interstitial, bool video) {
  Log::Debug(std::string("初始化广告SDK：splash=[") + Bool(splash) + "] banner=[" + Bool(banner) + "] interstitial=[" +
             Bool(interstitial) + "] video=[" + Bool(video) + "]");
  Platform::InitAdsSdk(splash, banner, interstitial, video);
}
void AdsManager::OnBackPressed() { Platform::OnBackPressed(); }
std::string AdsManager::GetAppChannel() { return Platform::GetAppChannel(); }
std::string AdsManager::GetGameBanhao() { return Platform::GetGameBanhao(); }
void AdsManager::JumpToPrivacyPolicyView() { Platform::JumpToPrivacyPolicyView(); }
void AdsManager::JumpToUserAgreementView() { Platform::JumpToUserAgreementView(); }
void AdsManager::ShowBanner(int32_t pos) { Platform::ShowBanner(pos); }
void AdsManager::HideBanner() { Platform::HideBanner(); }
void AdsManager::ShowInters() { Platform::ShowInters(); }
void AdsManager::ShowInters(const std::string& slotId) { Platform::ShowInters(slotId); }
void AdsManager::SetTimeInterval(int32_t time) { Platform::SetTimeInterval(time); }
bool AdsManager::IsVideoReady() { return Platform::IsVideoReady(); }

void AdsManager::ShowVideoAds(const std::string& videoName) {
  g_videoName = videoName;
  if (ReportManager* r = ReportManager::Instance()) r->NewReportVideoShow(videoName);
  // Set before the platform call: if the answer came while that call was still running, setting
  // the flag afterwards would leave the timers stopped.
  TimeModule::IsLookVideo = true;
  if (Platform::ShowVideoAds()) return;
  // No answer will follow a false, so the flag has to be taken back here. AdsIOS returns false for
  // each video, so there a show report is followed by an unable report.
  TimeModule::IsLookVideo = false;
  if (ReportManager* r = ReportManager::Instance()) r->NewReportVideoUnable(videoName);
}

// ---------------------------------------------------------------- answers

void AdsManager::onVideoRewardedCallback(const std::string& data) {
  // Every answer ends the video, a failed or unreadable one too: the play-time
  // timers must not stay stopped.
  TimeModule::IsLookVideo = false;
  CallbackDic dic;
  const std::string code = Util::AnswerCode(data, VideoCallBackCode, "广告回调Code: ", dic);
  if (code.empty()) return;
  // The report goes first because a subscriber may start the next video from the event, which
  // would replace the stored name.
  ReportVideoResult(code);
  VideoPlayOver.Raise(code);
}

void AdsManager::onVideoRewardedCallbackIOS(const std::string& data) { onVideoRewardedCallback(data); }

void AdsManager::onAdsCallback(EAdsCallBack kind, const std::string& data) {
  CallbackDic dic;
  const std::string code = Util::AnswerCode(data, VideoCallBackCode, std::string(EAdsCallBackName(kind)) + "广告回调Code: ", dic);
  if (!code.empty()) AdsCallBack.Raise(code, kind);
}

// Text that is not an object and an object without a code both end as an empty code, which is
// logged as invalid and not raised. The log gets the keys of the answer, not its values, apart
// from the code.
void AdsManager::onBackPressedCallback(const std::string& data) {
  auto dic = Util::ParseObject(data);
  if (dic) Log::Debug("解析的PressedCallbackdic为:" + Util::Keys(*dic));
  std::string code = dic ? Util::Get(*dic, VideoCallBackCode) : std::string();
  Log::Debug("PressedCallback Code: " + Util::LogSafe(code));
  if (code.empty()) {
    Log::DebugError("callback data invalid");
    return;
  }
  BackPressed.Raise(code);
}

void AdsManager::onBackPressedCallbackIOS(const std::string& data) { onBackPressedCallback(data); }

// ---------------------------------------------------------------- the plug-in's calls

void AdsAndroid::InitAdsSdk(bool splash, bool banner, bool interstitial, bool video) {
  // Takes the handle itself instead of using Plug, so that a missing plug-in is logged with the
  // class name.
  ITavroSDKPlug* javaClass = TavroSDKPlug::Handle();
  if (!javaClass) {
    Log::DebugError(std::string("初始化安卓对象[") + SdkDefine::AdsClassName + "]失败");
    return;
  }
  javaClass->initTavroSDK(splash, banner, interstitial, video);
}

void AdsAndroid::OnBackPressed() {
  Log::Debug("安卓——OnBackPressed");
  Plug([](ITavroSDKPlug& p) { p.onBackPressed(); });
}

std::string AdsAndroid::GetAppChannel() {
  // The first argument is the result when the plug-in cannot be asked, so callers see an empty
  // text.
  return PlugOr(std::string(), [](ITavroSDKPlug& p) { return p.getAppChannel(); });
}
std::string AdsAndroid::GetGameBanhao() {
  return PlugOr(std::string(), [](ITavroSDKPlug& p) { return p.getGameBanhao(); });
}
void AdsAndroid::JumpToPrivacyPolicyView() {
  Plug([](ITavroSDKPlug& p) { p.jumpToPrivacyPolicyView(); });
}
void AdsAndroid::JumpToUserAgreementView() {
  Plug([](ITavroSDKPlug& p) { p.jumpToUserAgreementView(); });
}
void AdsAndroid::ShowBanner(int32_t pos) {
  Plug([pos](ITavroSDKPlug& p) { p.showBanner(pos); });
}
void AdsAndroid::HideBanner() {
  Plug([](ITavroSDKPlug& p) { p.hideBanner(); });
}
void AdsAndroid::ShowInters() {
  Plug([](ITavroSDKPlug& p) { p.showInters(); });
}
void AdsAndroid::ShowInters(const std::string& slotId) {
  Plug([&slotId](ITavroSDKPlug& p) { p.showInters(slotId); });
}
void AdsAndroid::SetTimeInterval(int32_t time) {
  Plug([time](ITavroSDKPlug& p) { p.setTimeInterval(time); });
}
bool AdsAndroid::ShowVideoAds() {
  // True means the request was handed over, not that a video played; how it ended arrives later in
  // onVideoRewardedCallback.
  return PlugOr(false, [](ITavroSDKPlug& p) {
    p.playVideoAds();
    return true;
  });
}
bool AdsAndroid::IsVideoReady() {
  // Without the plug-in no video counts as ready.
  return PlugOr(false, [](ITavroSDKPlug& p) { return p.isVideoReady(); });
}

}  // namespace TavroSDK
