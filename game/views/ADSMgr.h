#pragma once
// The game's one entry to advertisements: the interstitial after a won level and
// the rewarded video that pays a reward (the piggy bank's gold). It speaks to the
// mediation SDK through IAdMediation (the desktop stand-in unless one is set) and
// listens to the publisher plug-in's ad manager.
//
// A reward is paid on the mediation's earned notification only, once per shown
// video: a second earned pays nothing, a video closed or failed without one pays
// nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/ProcessState.h"
#include "services/publisher/AdMediation.h"

namespace game {

enum class VideoReward : int32_t { None = 0, Prop = 1, Gold = 2, PigGold = 3 };

class ADSMgr : public tt::Singleton<ADSMgr>, public TavroSDK::IAdListener {
 public:
  static constexpr const char* kLoadingText = "广告加载中";
  // The developer setting for the mediation SDK's debug log (the remote debug
  // switch's "Log=True" turns it on as well).
  static constexpr const char* kDebugKey = "ads.debug";

  VideoReward m_VideoReward = VideoReward::None;
  int32_t m_RewardID = 0;
  int32_t m_GoldCount = 0;
  std::string VideoName;
  std::string InterName;

  // Starts the mediation SDK: its debug log (only when asked for), initialisation
  // with the deployment's ids, and a first load of each placement.
  void InitSDK();
  // Subscribes to the plug-in ad manager's events (once; needs the bridge's managers).
  void InitADS();
  void ShowInters(const std::string& name);
  void WatchVideo(const std::string& videoName, VideoReward reward, int32_t idOrCount);
  void GetReward();
  void SetSdkDebugLog(bool on) { Mediation().SetDebugLog(on); }

  // The mediation in use; tests put a scripted one in before InitSDK.
  void SetMediation(std::unique_ptr<TavroSDK::IAdMediation> mediation);
  TavroSDK::IAdMediation& Mediation();
  const std::string& rewardedPlacement() const { return rewardedPlacement_; }
  const std::string& interstitialPlacement() const { return interstitialPlacement_; }
  bool videoShowing() const { return videoShowing_; }

  void OnAdEarned(TavroSDK::AdKind kind, const std::string& placement) override;
  void OnAdClosed(TavroSDK::AdKind kind, const std::string& placement) override;
  void OnAdFailed(TavroSDK::AdKind kind, const std::string& placement, const std::string& error) override;

 private:
  void VideoPlayOver(const std::string& code);
  void AdsCallBack(const std::string& code, int32_t kind);
  void BackPressedResult(const std::string& code);

  std::unique_ptr<TavroSDK::IAdMediation> mediation_;
  std::string rewardedPlacement_, interstitialPlacement_;
  bool videoShowing_ = false;  // between a shown video and its close or failure
  bool videoPaid_ = false;     // this showing's reward went out
  bool subscribed_ = false;
};

}  // namespace game
