#pragma once
// The desktop's stand-in for an ad: a full-screen panel reading "advertisement"
// with a countdown; its close button appears when the countdown ends, and closing
// it finishes the ad (the mediation stand-in then reports earned and closed). A
// countdown of 0 finishes at once, without the player.
#include <functional>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "services/publisher/AdMediation.h"

namespace game {

class VideoView : public ViewBase {
 public:
  std::string _path() const override { return "VideoView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::VideoView; }
  void InitCommponent() override;
  tt::Text* line = nullptr;
  tt::Image* art = nullptr;
  tt::Transform* coin = nullptr;
  tt::Text* countdown = nullptr;
  tt::Transform* closeBtn = nullptr;
};

class VideoViewCtrl : public ViewCtrl {
 public:
  UIView _UIType() const override { return UIView::VideoView; }
  std::vector<uint16_t> msgIds() const override { return {VideoMes::CloseClick}; }
  // [0] int: the AdKind, [1] float: seconds before it can be closed.
  void OpenFrom(const tt::Objects& data) override;
  void OpenSuccess() override;
  void CtrlUpdate(float ms) override;
  void ProcessEvent(const MessageBody& msg) override;
  VideoView* _View() const { return ViewAs<VideoView>(); }

  // Runs once when this showing ends.
  std::function<void()> onFinished;

 private:
  void Finish();
  TavroSDK::AdKind kind_ = TavroSDK::AdKind::Rewarded;
  float leftMs_ = 0;
};

namespace views {
// The panel the desktop ad stand-in shows its ads on.
TavroSDK::IAdPanel& AdStandInPanel();
}  // namespace views

}  // namespace game
