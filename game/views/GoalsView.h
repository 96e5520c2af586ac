#pragma once
// The pre-level goals panel: the targets, the special balls to take into the level
// from the stock (or name for the shop), play and close.
#include <array>
#include <memory>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/ui/Graphic.h"
#include "game/context/LevelContext.h"
#include "game/views/TargetSlots.h"

namespace game {

class GoalsView : public ViewBase {
 public:
  std::string _path() const override { return "GoalsView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::GoalsView; }
  void InitCommponent() override;
  struct Item {
    tt::Transform* enable = nullptr;  // "bg_enable"
    tt::Transform* ok = nullptr;      // "img_ok"
    tt::Transform* numRoot = nullptr;
    tt::Text* num = nullptr;
    tt::Transform* add = nullptr;
  };
  std::array<Item, 4> items;
  tt::Text* Title = nullptr;
  tt::Image* bg = nullptr;
  tt::Transform* Panel = nullptr;
  TargetSlots slots;
};
class GoalsViewCtrl : public ViewCtrl {
 public:
  explicit GoalsViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::GoalsView; }
  std::vector<uint16_t> msgIds() const override;
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody& msg) override;
  GoalsView* _View() const { return ViewAs<GoalsView>(); }
  // After a purchase in the item shop.
  void RefrehItemNum(int32_t id);
  // true = the item is not taken (rocket, dynamite, bottle, star).
  bool Click1 = true, Click2 = true, Click3 = true, Click4 = true;
  bool& Taken(int slot);  // the flag of a slot (true = not taken)

 private:
  void ItemClick(int slot);
  void Close(bool toHearts);
  void Play();
  void ShowStock(int slot);
  bool closing_ = false;
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
  const LevelContext& context_;
};

}  // namespace game
