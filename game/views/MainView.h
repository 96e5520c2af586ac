#pragma once
// The main screen over the town: hearts with their countdown, gold, the level
// number and the play button, and the bands that slide away while a level's goals
// panel is up. Also the hearts panel it opens.
#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "game/context/LevelContext.h"
#include "game/views/RealNameView.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/views/MainTabs.h"
#include "game/views/TipToasts.h"

namespace game {

class MainView : public ViewBase {
 public:
  static constexpr float animTime = 0.3f;
  std::string _path() const override { return "MainView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::MainView; }
  void InitCommponent() override;

  tt::Text* heartNum = nullptr;
  tt::Text* timeText = nullptr;
  tt::Transform* heartAdd = nullptr;
  tt::Text* goldText = nullptr;
  tt::Text* levelText = nullptr;
  tt::Button* playBtn = nullptr;
  tt::Transform* soundOpen = nullptr;
  tt::Transform* soundClose = nullptr;
  tt::Text* pigText = nullptr;
  tt::Transform* pigInfo = nullptr;
  tt::RectTransform *heartBar = nullptr, *goldBar = nullptr, *setBtn = nullptr, *pigBtn = nullptr,
                    *privacyBtn = nullptr, *bottom = nullptr;
  tt::Vector2 heartHome{}, goldHome{}, setHome{}, pigHome{}, privacyHome{}, bottomHome{};
  RealNameView realName;
  tt::Vector2 giftIconPos{};  // where the reward-flight icons rest, hidden
  tt::Transform* rankPanel = nullptr;
  tt::Transform* privatePanel = nullptr;
  tt::Button* goldAdd = nullptr;
  MainTabs tabs;
  TipToasts toasts;

  void BandsOut(bool animate);
  void BandsIn();
};

class MainViewCtrl : public ViewCtrl {
 public:
  explicit MainViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::MainView; }
  std::vector<uint16_t> msgIds() const override;
  void OpenFrom(const tt::Objects& data) override;
  void OpenSuccess() override;
  void CtrlUpdate(float ms) override;
  void ProcessEvent(const MessageBody& msg) override;
  MainView* _View() const { return ViewAs<MainView>(); }

  bool DoComeBack = false;

  void AllUIMove();
  void OpenGoalsPanel();
  void CloseGoalsPanel();
  void RefreshPower();
  void RefeshPower(int32_t num);
  void OpenAddHeartBtn();
  void CloseAddHeartBtn();
  void RefreshPiggyBankState();
  void SetPlayInteractable(bool state);
  void PlayGame();
  void SoundToggle();
  // The identity check (RealNameView.cpp).
  void RealNameClick(const std::string& name, const std::string& no);
  void RealNameEvent(const MessageBody& msg);
  void RealNameUpdate();
  void ShowRealNameIfNeeded();
  // A level just won: the next opening of the map flies its stars in.
  void NoteWin(int32_t level, int32_t stars);
  void ToggleMap();
  // The play button steps aside while the map is up (its drags must reach the map).
  void MapShown(bool shown);
  // The reward flight (GiftAnimation.cpp): the chest panel places the two icons and gives
  // their sprites, then the gold flies to the gold bar and the item to the bottom.
  void SetGiftIconPos(tt::Vector3 pos0, tt::Vector3 pos1);
  void GetGiftIcon(int32_t id, const std::string& sprite);
  void GiftAnimation();
  // The bottom bar's tabs (MainViewTabs.cpp): the shop page, the town (the chest bar,
  // the play button, the town camera), the rank panel.
  void ShopTab();
  void HomeTab();
  void RankTab();

 private:
  const LevelContext& context_;
  int32_t wonLevel_ = 0, wonStars_ = 0;
};

class HeartView : public ViewBase {
 public:
  std::string _path() const override { return "HeartView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::HeartView; }
  void InitCommponent() override;
  void ShowNoGold();
  tt::Transform* panel = nullptr;
  tt::Image* mask = nullptr;
  tt::Text* goldText = nullptr;
  tt::Text* heartNum = nullptr;
  tt::Text* timer = nullptr;
  tt::Button* buyBtn = nullptr;
};

class HeartViewCtrl : public ViewCtrl {
 public:
  static constexpr int32_t kPrice = 100;
  explicit HeartViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::HeartView; }
  std::vector<uint16_t> msgIds() const override;
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody& msg) override;
  HeartView* _View() const { return ViewAs<HeartView>(); }

 private:
  void Close();
  const LevelContext& context_;
};

}  // namespace game
