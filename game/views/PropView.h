#pragma once
// The prop panel: while a prop is aimed it shows the prop with its name and
// description at the top and the hit button at the bottom, and takes presses on
// the board (the prop logic follows the held pointer). Hit or close, once.
#include <functional>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/context/LevelContext.h"
#include "game/props/PropInfo.h"

namespace game {

class PropView : public ViewBase {
 public:
  static constexpr float kPanelOutY = 200;
  static constexpr float kHitOutY = -1050;
  static constexpr float kSlideSeconds = 0.5f;

  std::string _path() const override { return "PropView"; }
  tt::Transform* _root() const override { return CommonRoot::FirstUIRoot.get(); }
  UIView _UIType() const override { return UIView::PropView; }
  void InitCommponent() override;
  // Shows `type`'s icon and texts; panel and button slide in from outside.
  void Show(PropType type);
  // Panel and button slide out; `done` when they are gone.
  void SlideOut(std::function<void()> done);
  void SetHitEnabled(bool on);

  tt::RectTransform* bg = nullptr;
  tt::RectTransform* hit = nullptr;
  tt::Vector2 bgPos{}, hitPos{};
  tt::Image* icon = nullptr;
  tt::Text* propName = nullptr;
  tt::Text* propDesc = nullptr;
  tt::Button* hitBtn = nullptr;
  tt::Transform* hitOff = nullptr;  // the disabled overlay
  tt::Vector2 pointer{};            // screen position of the last press or drag
};

class PropViewCtrl : public ViewCtrl {
 public:
  explicit PropViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::PropView; }
  std::vector<uint16_t> msgIds() const override;
  void OpenFrom(const tt::Objects& data) override;
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody& msg) override;
  PropView* _View() const { return ViewAs<PropView>(); }

  // The selection is valid: the hit button may be pressed.
  void IsCheck(bool any);
  // The board point under the held pointer, at the board's depth; false when no
  // press is held.
  bool AimPoint(tt::Vector3& world) const;

  bool MouseDown = false;
  PropType m_PropType = PropType::HammerProp;
  bool m_Check = false;

 private:
  const LevelContext& context_;
};

}  // namespace game
