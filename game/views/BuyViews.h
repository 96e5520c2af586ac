#pragma once
// The two purchase panels: three of a pre-level item (from the goals panel) or
// three of a prop (from the HUD's prop bar) for 300 gold. Buy pays once per open;
// without the gold the no-gold line flashes and nothing changes.
#include <functional>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/context/LevelContext.h"
#include "game/views/ViewKit.h"

namespace game {

// The layout both panels share: a dimmer, the panel "P_Message" with the goods'
// icon, name and description, the no-gold line "P_Message/Text" and the buttons.
class BuyPanel : public ViewBase {
 public:
  static constexpr int32_t kPrice = 300;
  static constexpr int32_t kCount = 3;

  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  void InitCommponent() override;
  // Shows the goods and plays the entrance: the dimmer fades in to `dim`.
  void Show(const std::string& sprite, const char* name, const char* info, float dim);
  void PlayClose(std::function<void()> done);
  void ShowNoGold() { views::FlashNoGold(noGold, buyBtn); }

  tt::Transform* panel = nullptr;
  tt::Image* dimmer = nullptr;
  tt::Image* icon = nullptr;
  tt::Text* goodsName = nullptr;
  tt::Text* goodsInfo = nullptr;
  tt::Text* noGold = nullptr;
  tt::Button* buyBtn = nullptr;

 protected:
  virtual const char* DimmerPath() const = 0;
  virtual uint16_t CloseMsg() const = 0;
  virtual uint16_t BuyMsg() const = 0;
  // The panel swells a little before it shrinks away.
  virtual bool BumpOnClose() const { return true; }
};

class BuyItemView : public BuyPanel {
 public:
  std::string _path() const override { return "BuyItemView"; }
  UIView _UIType() const override { return UIView::BuyItemView; }

 protected:
  const char* DimmerPath() const override { return "BG"; }
  uint16_t CloseMsg() const override { return BuyItemMes::CloseClick; }
  uint16_t BuyMsg() const override { return BuyItemMes::BuyClick; }
};

class BuyPropView : public BuyPanel {
 public:
  std::string _path() const override { return "BuyPropView"; }
  UIView _UIType() const override { return UIView::BuyPropView; }

 protected:
  const char* DimmerPath() const override { return "mask"; }
  uint16_t CloseMsg() const override { return BuyPropMes::CloseClick; }
  uint16_t BuyMsg() const override { return BuyPropMes::BuyClick; }
  bool BumpOnClose() const override { return false; }
};

// Sells three of the item the goals panel worked on last.
class BuyItemViewCtrl : public ViewCtrl {
 public:
  explicit BuyItemViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::BuyItemView; }
  std::vector<uint16_t> msgIds() const override { return {BuyItemMes::CloseClick, BuyItemMes::BuyClick}; }
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody& msg) override;
  BuyItemView* _View() const { return ViewAs<BuyItemView>(); }
  int32_t m_ItemID = 0;  // the item on sale this open

 private:
  const LevelContext& context_;
};

// Sells three of the prop the player last asked for.
class BuyPropViewCtrl : public ViewCtrl {
 public:
  explicit BuyPropViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::BuyPropView; }
  std::vector<uint16_t> msgIds() const override { return {BuyPropMes::CloseClick, BuyPropMes::BuyClick}; }
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody& msg) override;
  BuyPropView* _View() const { return ViewAs<BuyPropView>(); }
  int32_t m_PropID = 0;  // the prop on sale this open

 private:
  const LevelContext& context_;
};

}  // namespace game
