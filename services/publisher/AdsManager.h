#pragma once
// Ads through the plug-in: splash, banner, interstitial and rewarded video, the
// back key, the channel and licence texts, the privacy and agreement pages. The
// calls are static; the component on "TavroSDKManager" receives the answers and
// raises them as events (the game's ad layer subscribes).
#include <cstdint>
#include <string>

#include "services/publisher/SdkComponent.h"
#include "services/publisher/SdkEvent.h"

namespace TavroSDK {

enum class EAdsCallBack : int32_t {
  onSplashShowCallback = 0,
  onSplashCloseCallback = 1,
  onSplashClickCallback = 2,
  onBannerShowCallback = 3,
  onBannerCloseCallback = 4,
  onBannerClickCallback = 5,
  onInterstitialShowCallback = 6,
  onInterstitialCloseCallback = 7,
  onInterstitialClickCallback = 8,
};
const char* EAdsCallBackName(EAdsCallBack kind);

class AdsManager : public SdkComponent<AdsManager> {
 public:
  static constexpr const char* VideoCallBackCode = "code";


  SdkEvent<std::string> VideoPlayOver;                // code
  SdkEvent<std::string, EAdsCallBack> AdsCallBack;    // code, kind
  SdkEvent<std::string> BackPressed;                  // code

  // ---- calls ----
  static void InitAdsSdk(bool splash, bool banner, bool interstitial, bool video);
  static void OnBackPressed();
  static std::string GetAppChannel();
  static std::string GetGameBanhao();
  static void JumpToPrivacyPolicyView();
  static void JumpToUserAgreementView();
  static void ShowBanner(int32_t pos);
  static void HideBanner();
  static void ShowInters();
  static void ShowInters(const std::string& slotId);
  static void SetTimeInterval(int32_t time);
  // Plays a rewarded video; `videoName` names the place that asked, for the report.
  // Play-time timers stop until the video's answer arrives.
  static void ShowVideoAds(const std::string& videoName = "video");
  static bool IsVideoReady();

  // ---- answers ----
  void onVideoRewardedCallback(const std::string& data);
  void onVideoRewardedCallbackIOS(const std::string& data);
  void onAdsCallback(EAdsCallBack kind, const std::string& data);
  void onBackPressedCallback(const std::string& data);
  void onBackPressedCallbackIOS(const std::string& data);
};

// The calls as made on each platform.
struct AdsAndroid {
  static void InitAdsSdk(bool splash, bool banner, bool interstitial, bool video);
  static void OnBackPressed();
  static std::string GetAppChannel();
  static std::string GetGameBanhao();
  static void JumpToPrivacyPolicyView();
  static void JumpToUserAgreementView();
  static void ShowBanner(int32_t pos);
  static void HideBanner();
  static void ShowInters();
  static void ShowInters(const std::string& slotId);
  static void SetTimeInterval(int32_t time);
  // False when the plug-in could not be asked (no answer will come).
  static bool ShowVideoAds();
  static bool IsVideoReady();
};

struct AdsIOS {
  static void InitAdsSdk(bool, bool, bool, bool) {}
  static void OnBackPressed() {}
  static std::string GetAppChannel() { return {}; }
  static std::string GetGameBanhao() { return {}; }
  static void JumpToPrivacyPolicyView() {}
  static void JumpToUserAgreementView() {}
  static void ShowBanner(int32_t) {}
  static void HideBanner() {}
  static void ShowInters() {}
  static void ShowInters(const std::string&) {}
  static void SetTimeInterval(int32_t) {}
  static bool ShowVideoAds() { return false; }
  static bool IsVideoReady() { return false; }
};

}  // namespace TavroSDK
