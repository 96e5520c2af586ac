/*
 * Takes an ad from request to reward. InitSDK reads the placement names and starts the first
 * loads, so it has to run before ShowInters and WatchVideo, which use those names. WatchVideo
 * records what is owed and shows the video; the mediation then answers through OnAdEarned, which
 * pays, and OnAdClosed or OnAdFailed, which end the showing and load the next ad. videoShowing_
 * and videoPaid_ link the two halves and hold one showing to one payment. The publisher plug-in's
 * events are a separate channel that is only logged.
 */
#include "game/views/ADSMgr.h"

#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/app/Launch.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/views/MainView.h"
#include "game/views/ReminderView.h"
#include "game/views/TipsView.h"
#include "game/views/VideoView.h"
#include "services/publisher/AdsManager.h"
#include "services/publisher/ReportManager.h"

namespace game {

using TavroSDK::AdKind;

namespace {
TavroSDK::ReportManager* Reports() { return TavroSDK::ReportManager::Instance(); }

// Headless and bot runs load and show at once: the bot never waits on an ad's
// panel, nor meets the not-ready path by accident.
TavroSDK::DesktopAdMediation::Timing DesktopTiming() {
  if (tt::Launch::Get().headless || tt::Launch::Get().bot) return {};
  return {static_cast<float>(tt::Settings::GetDouble("ads.desktop.loadSeconds", 2)),
          static_cast<float>(tt::Settings::GetDouble("ads.desktop.showSeconds", 5))};
}
}  // namespace

// Takes ownership; an earlier mediation is destroyed by the assignment. Null is accepted and
// leaves the choice to Mediation(), which builds the desktop one on its next call.
void ADSMgr::SetMediation(std::unique_ptr<TavroSDK::IAdMediation> mediation) {
  mediation_ = std::move(mediation);
  if (mediation_) mediation_->SetListener(this);
}

// Creates the desktop mediation on first use, going through SetMediation so that it gets this
// object as its listener.
TavroSDK::IAdMediation& ADSMgr::Mediation() {
  if (!mediation_)
    SetMediation(std::make_unique<TavroSDK::DesktopAdMediation>(DesktopTiming(), &views::AdStandInPanel()));
  return *mediation_;
}

void ADSMgr::InitSDK() {
  rewardedPlacement_ = tt::Settings::GetString("ads.rewardedPlacement", "video");
  interstitialPlacement_ = tt::Settings::GetString("ads.interstitialPlacement", "interstitial");
  TavroSDK::IAdMediation& m = Mediation();
  m.SetDebugLog(tt::Settings::GetBool(kDebugKey, false));
  m.Init(tt::Settings::GetString("ads.appId"), tt::Settings::GetString("ads.appKey"));
  m.Load(AdKind::Rewarded, rewardedPlacement_);
  m.Load(AdKind::Interstitial, interstitialPlacement_);
}

void ADSMgr::InitADS() {
  TavroSDK::AdsManager* ads = TavroSDK::AdsManager::Instance();
  // subscribed_ is set only once the manager exists, so a call made too early can be repeated
  // later, while a repeat after success adds no second handlers.
  if (subscribed_ || !ads) return;
  subscribed_ = true;
  ads->VideoPlayOver.Add([this](const std::string& code) { VideoPlayOver(code); });
  ads->AdsCallBack.Add(
      [this](const std::string& code, TavroSDK::EAdsCallBack kind) { AdsCallBack(code, static_cast<int32_t>(kind)); });
  ads->BackPressed.Add([this](const std::string& code) { BackPressedResult(code); });
}

void ADSMgr::ShowInters(const std::string& name) {
  InterName = name;
  TavroSDK::IAdMediation& m = Mediation();
  // An interstitial that is not ready is skipped, not queued: the load asked for here serves a
  // later call.
  if (!m.IsReady(AdKind::Interstitial, interstitialPlacement_)) {
    Log::DebugError(" 插屏广告 还未加载成功 ");
    m.Load(AdKind::Interstitial, interstitialPlacement_);
    return;
  }
  m.Show(AdKind::Interstitial, interstitialPlacement_);
}

void ADSMgr::WatchVideo(const std::string& videoName, VideoReward reward, int32_t idOrCount) {
  if (videoShowing_) return;  // one video at a time: the first one's reward stands
  VideoName = videoName;
  m_VideoReward = reward;
  // idOrCount is read by reward type: Prop with 13000 later adds one prop of id 13000, Gold with
  // 50 adds 50 gold.
  if (reward == VideoReward::Prop) m_RewardID = idOrCount;
  if (reward == VideoReward::Gold || reward == VideoReward::PigGold) m_GoldCount = idOrCount;
  if (auto* r = Reports()) r->NewReportVideoClick(videoName);
  TavroSDK::IAdMediation& m = Mediation();
  if (!m.IsReady(AdKind::Rewarded, rewardedPlacement_)) {
    if (auto* r = Reports()) r->NewReportVideoNoAds(videoName);
    UIManager<ReminderViewCtrl>::OpenFrom({std::string(kLoadingText)});
    m.Load(AdKind::Rewarded, rewardedPlacement_);
    return;
  }
  // Both flags are set before Show, so a callback that arrives while Show is still running already
  // finds the showing open and unpaid.
  videoShowing_ = true;
  videoPaid_ = false;
  if (auto* r = Reports()) r->NewReportVideoShow(videoName);
  m.Show(AdKind::Rewarded, rewardedPlacement_);
}

void ADSMgr::GetReward() {
  JUserDataMgr& user = JUserDataMgr::Instance();
  switch (m_VideoReward) {
    case VideoReward::PigGold:
      user.AddGoldCount(m_GoldCount);
      user.SetPiggyBankNum(0);  // writes the save at once, the gold with it
      if (auto* tips = UIManager<TipsViewCtrl>::ViewCtrl()) tips->RefreshTexts();
      if (auto* main = UIManager<MainViewCtrl>::ViewCtrl()) main->RefreshPiggyBankState();
      break;
    case VideoReward::Gold:
      user.AddGoldCount(m_GoldCount);
      user.WriteData();
      break;
    case VideoReward::Prop:
      user.AddProp(m_RewardID, 1);
      user.WriteData();
      break;
    case VideoReward::None: break;
  }
  // Clearing the type makes a further call pay nothing until WatchVideo sets a new one.
  m_VideoReward = VideoReward::None;
}

void ADSMgr::OnAdEarned(AdKind kind, const std::string&) {
  // An earned notice counts only while a showing is open; one that comes after OnAdClosed is
  // dropped.
  if (kind != AdKind::Rewarded || !videoShowing_ || videoPaid_) return;
  videoPaid_ = true;
  if (auto* r = Reports()) r->NewReportVideoSuccess(VideoName);
  GetReward();
}

void ADSMgr::OnAdClosed(AdKind kind, const std::string& placement) {
  if (kind == AdKind::Rewarded) {
    videoShowing_ = false;
    if (!videoPaid_) m_VideoReward = VideoReward::None;  // closed early: nothing is owed
  }
  Mediation().Load(kind, placement);  // the next one
}

void ADSMgr::OnAdFailed(AdKind kind, const std::string& placement, const std::string& error) {
  Log::Warning(std::string("ad ") + TavroSDK::AdKindName(kind) + " \"" + placement + "\" failed: " + error);
  // A failure with no video on screen is logged and followed by a new load, but no video failure
  // is reported.
  if (kind == AdKind::Rewarded && videoShowing_) {
    videoShowing_ = false;
    if (!videoPaid_) m_VideoReward = VideoReward::None;
    if (auto* r = Reports()) r->NewReportVideoFail(VideoName);
  }
  Mediation().Load(kind, placement);
}

void ADSMgr::VideoPlayOver(const std::string& code) { Log::Debug(" Video " + code); }

void ADSMgr::AdsCallBack(const std::string& code, int32_t kind) {
  Log::Debug("[" + std::string(TavroSDK::EAdsCallBackName(static_cast<TavroSDK::EAdsCallBack>(kind))) +
             "]广告回调：Code=[" + code + "]");
}

void ADSMgr::BackPressedResult(const std::string& code) { Log::Debug("返回键回调：Code=[" + code + "]"); }

}  // namespace game
