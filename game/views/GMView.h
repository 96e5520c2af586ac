#pragma once
// The developer panel: change the save (level, gold, the star chest), clear every
// store, exercise the ad paths, open the log viewer and the frame-rate overlay.
// Opened by GMCommand's gesture; disposed when closed.
#include <optional>
#include <string>
#include <string_view>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/ui/Widgets.h"

namespace game {

class GMView : public ViewBase {
 public:
  std::string _path() const override { return "GMView/GMView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::GMView; }
  void InitCommponent() override;

  tt::InputField* m_InputLevel = nullptr;
  tt::Text* info = nullptr;
  // The two switches the remote resource also sets, shown on and off.
  tt::Image *netSwitch = nullptr, *logSwitch = nullptr;
  tt::Text *netLabel = nullptr, *logLabel = nullptr;

 private:
  // A button that acts at once rather than through a message.
  void OnClick(const std::string& path, void (*act)());
};

class GMViewCtrl : public ViewCtrl {
 public:
  static constexpr int32_t kGoldStep = 100;
  static constexpr int32_t kBoxStep = 20;

  UIView _UIType() const override { return UIView::GMView; }
  std::vector<uint16_t> msgIds() const override;
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody& msg) override;
  GMView* _View() const { return ViewAs<GMView>(); }

  // The level a jump input names, capped at the highest level; nullopt (with a log
  // line) for anything that is not a whole number of at least 1.
  static std::optional<int32_t> ParseJumpLevel(std::string_view input);
  // The buttons' effects on the save; each writes the player store.
  static void SubLevel();
  static void AddBox();
  static void JumpLevel(std::string_view input);
  static void AddGold();
  static void ReduceGold();
  static void ClearData();
  // The ad paths.
  static void ShowBanner();
  static void HideBanner();
  static void ShowInterstitial();
  static void ShowVideo();
  // Server posts to the development server, and the log, on or off.
  static void ToggleNetDebug();
  static void ToggleLog();

  // The version and the save's figures in the panel's info line, and the switches.
  void RefreshInfo();
};

}  // namespace game
