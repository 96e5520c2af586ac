/*
 * Stands in for an ad with a timed panel. StandInPanel opens the view with a kind and a length in
 * seconds, then hands its callback to the controller. The controller counts down on its ticks,
 * shows the close button at zero, and on the click closes the view and runs the callback.
 */
#include "game/views/VideoView.h"

#include <cmath>

#include "Frame/ui/UIManager.h"
#include "game/views/ViewKit.h"

namespace game {

void VideoView::InitCommponent() {
  line = Find<tt::Text>("Panel/Line");
  art = Find<tt::Image>("Panel/Pig");
  coin = FindNode("Panel/Coin");
  countdown = Find<tt::Text>("Panel/Countdown");
  closeBtn = FindNode("Panel/Btn_Close");
  BindButton("Panel/Btn_Close", VideoMes::CloseClick, true);
}

void VideoViewCtrl::OpenFrom(const tt::Objects& data) {
  kind_ = static_cast<TavroSDK::AdKind>(tt::BoxInt(data, 0));
  // Kept in milliseconds, the unit CtrlUpdate subtracts; a negative length becomes 0. Both fields
  // are set before the base call because OpenSuccess reads them.
  leftMs_ = std::max(0.0f, tt::BoxFloat(data, 1)) * 1000.0f;
  ViewCtrl::OpenFrom(data);
}

void VideoViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  NeedUpdate = true;
  VideoView* v = _View();
  if (!v) return;
  // A rewarded video shows what it pays; an interstitial, the town.
  const bool rewarded = kind_ == TavroSDK::AdKind::Rewarded;
  views::SetText(v->line, rewarded ? "看完广告即可领取奖励" : "Tumble Town · 广告");
  if (v->art) v->art->SetSpriteByName(rewarded ? "Atlas_Main/piggy" : "Atlas_Main/icon_build");
  views::SetActive(v->coin, rewarded);
  views::SetActive(v->closeBtn, false);
  // A tick of 0 ms fills in the countdown at once, without using up any time.
  CtrlUpdate(0);
}

void VideoViewCtrl::CtrlUpdate(float ms) {
  VideoView* v = _View();
  if (!v || !ModelReady()) return;
  views::BringToFront(v);  // over the panels that open with it (the win panel)
  leftMs_ = std::max(0.0f, leftMs_ - ms);
  if (leftMs_ > 0) {
    // Rounded up: 4200 ms left reads 5, and 1 stays until the time is really over.
    views::SetText(v->countdown, std::to_string(static_cast<int>(std::ceil(leftMs_ / 1000.0f))));
    return;
  }
  views::SetText(v->countdown, "");
  views::SetActive(v->closeBtn, true);
}

void VideoViewCtrl::ProcessEvent(const MessageBody& msg) {
  VideoView* v = _View();
  if (msg.msgId != VideoMes::CloseClick || !v || !v->IsOpen() || leftMs_ > 0) return;
  views::ClickSound();
  Finish();
}

void VideoViewCtrl::Finish() {
  // Moved out and cleared before closing, so the callback runs once and may itself set up a new
  // showing.
  std::function<void()> done = std::move(onFinished);
  onFinished = nullptr;
  UIManager<VideoViewCtrl>::CloseFrom();
  if (done) done();
}

namespace views {

namespace {
class StandInPanel final : public TavroSDK::IAdPanel {
 public:
  void ShowAd(TavroSDK::AdKind kind, float seconds, std::function<void()> finished) override {
    if (seconds <= 0) {
      finished();
      return;
    }
    UIManager<VideoViewCtrl>::OpenFrom({static_cast<int32_t>(kind), seconds});
    if (VideoViewCtrl* c = UIManager<VideoViewCtrl>::ViewCtrl()) c->onFinished = std::move(finished);
  }
};
}  // namespace

TavroSDK::IAdPanel& AdStandInPanel() {
  static StandInPanel panel;
  return panel;
}

}  // namespace views

}  // namespace game
