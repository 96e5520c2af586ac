#pragma once
// The frame-rate overlay: "FPS: " and the rate in red at the top of the screen,
// from half its width. FPSMono counts frames on the overlay's label; the developer
// panel turns the overlay on and off.
#include <string>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace game {

class FPSMono : public tt::Component {
 public:
  float m_LastUpdateShowTime = 0;  // real seconds
  float m_UpdateShowDeltaTime = 0.01f;
  int32_t m_FrameUpdate = 0;
  float m_FPS = 0;

  void Start() override;
  void Update() override;
  // "FPS: " and the rounded rate.
  std::string Label() const;

 private:
  tt::Ref<tt::Text> text_;
};

class FPSView : public ViewBase {
 public:
  // Long enough for a readable number.
  static constexpr float kRefreshSeconds = 0.25f;

  std::string _path() const override { return "FPSView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::FPSView; }
  void InitCommponent() override;
  FPSMono* mono = nullptr;

  // Opens the overlay, or disposes it when it is open.
  static void Toggle();
};

class FPSViewCtrl : public ViewCtrl {
 public:
  UIView _UIType() const override { return UIView::FPSView; }
  std::vector<uint16_t> msgIds() const override { return {}; }
  void ProcessEvent(const MessageBody&) override {}
  FPSView* _View() const { return ViewAs<FPSView>(); }
};

}  // namespace game
