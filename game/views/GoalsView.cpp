/*
 * Lets the player choose items to prepare before a level, then start it or back out. One table
 * ties each slot to its item type, button message and log data, and binding, clicks and stock
 * display all index it. Opening snapshots the user data; closing gives back the chosen items and
 * restores that snapshot, while playing keeps the choices, spends a heart and moves on to loading.
 * A closing flag, cleared on open, lets just one of these exits run and blocks item clicks after
 * it.
 */
#include "game/views/GoalsView.h"

#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/core/Log.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/rules/ItemType.h"
#include "game/views/BuyViews.h"
#include "game/views/MainView.h"
#include "game/views/ViewKit.h"
#include "services/server/LogDataTool.h"

namespace game {

using views::FadeTo;
using views::ScaleTo;

namespace {
struct PreItem {
  int32_t type;
  int32_t logCode;
  uint16_t msg;
  const char* shortage;
};
// A row's position is its slot number in the view and in Taken(), so reordering rows moves items
// to other buttons. The order does not follow the type ids: slot 0 is 11002 and slot 1 is 11001.
constexpr PreItem kPreItems[4] = {{11002, 2, GoalsMes::FirstClick, "导弹特殊球不足"},
                                  {11001, 1, GoalsMes::SecondClick, "炸药特殊球不足"},
                                  {11004, 3, GoalsMes::ThreeClick, "瓶子特殊球不足"},
                                  {11003, 4, GoalsMes::FourClick, "星星特殊球不足"}};
}  // namespace

void GoalsView::InitCommponent() {
  views::LoadViewAtlases();
  Title = Find<tt::Text>("Panel/p_Goals/Title");
  bg = Find<tt::Image>("bg");
  Panel = FindNode("Panel");
  BindButton("Panel/p_Goals/btn_close", GoalsMes::CloseClick);
  BindButton("Panel/p_Goals/btn_play", GoalsMes::PlayClick);
  BindButton("Panel/btn_facebook", GoalsMes::FaceBookClick);
  for (int i = 0; i < 4; ++i) {
    std::string base = views::Idx("Panel/p_Goals/User_ItemLand/Use_Item", i);
    BindButton(base, kPreItems[i].msg);
    items[i].enable = FindNode(base + "/bg_enable");
    items[i].ok = FindNode(base + "/img_ok");
    items[i].numRoot = FindNode(base + "/img_num");
    items[i].num = Find<tt::Text>(base + "/img_num/Item_Num");
    items[i].add = FindNode(base + "/btn_add");
  }
  for (int i = 0; i < views::kTargetSlots; ++i) {
    slots.icon[i] = views::RT(FindNode(views::Idx("Panel/p_Goals/item_Land/goals_Item", i)));
    slots.frame[i] = views::RT(FindNode(views::Idx("Panel/p_Goals/item_Land/bg", i)));
    slots.count[i] = views::RT(FindNode(views::Idx("Panel/p_Goals/item_Land/num_Item", i)));
  }
  slots.d = {120, 0};
  slots.Remember();
}

std::vector<uint16_t> GoalsViewCtrl::msgIds() const {
  using namespace GoalsMes;
  return {CloseClick, FirstClick, SecondClick, ThreeClick, FourClick, PlayClick, FaceBookClick};
}

// The flag reads the opposite way to its name: true means the slot is free to choose, false means
// its item is now prepared. It returns a reference so that callers can also set it; a slot outside
// 0 to 2 falls to Click4.
bool& GoalsViewCtrl::Taken(int slot) {
  switch (slot) {
    case 0: return Click1;
    case 1: return Click2;
    case 2: return Click3;
    default: return Click4;
  }
}

// Shows either the add mark or the count, never both: a stock of 0 shows the mark, a stock of 3
// shows "3".
void GoalsViewCtrl::ShowStock(int slot) {
  GoalsView* v = _View();
  if (!v || slot < 0 || slot >= 4) return;
  int32_t n = JUserDataMgr::Instance().GetPropCount(kPreItems[slot].type);
  views::SetActive(v->items[slot].add, n <= 0);
  views::SetActive(v->items[slot].numRoot, n > 0);
  if (n > 0) views::SetText(v->items[slot].num, std::to_string(n));
}

// An id that is not in the table changes nothing, so callers may pass other items.
void GoalsViewCtrl::RefrehItemNum(int32_t id) {
  for (int i = 0; i < 4; ++i)
    if (kPreItems[i].type == id) ShowStock(i);
}

void GoalsViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  GoalsView* v = _View();
  if (!v) return;
  closing_ = false;
  context_.Board().SetControlBuild(false);
  for (int i = 0; i < 4; ++i) {
    Taken(i) = true;
    views::SetActive(v->items[i].enable, false);
    views::SetActive(v->items[i].ok, false);
    views::SetActive(v->items[i].add, false);
    ShowStock(i);
  }
  views::SetScale(v->Panel, 0);
  if (v->bg) v->bg->setColor({0, 0, 0, 0});
  views::SetText(v->Title, views::LevelTitle(context_.Level().LevelID()));
  token_ = std::make_shared<int>(0);
  std::weak_ptr<void> alive = token_;
  views::WithItemIcons(alive, [this] {
    if (GoalsView* view = _View()) view->slots.Fill(context_.PanelLevel(), "GoalsView", false);
  });
  // The snapshot has to be taken before an item can be clicked, because Close() rolls the user
  // data back to it.
  JUserDataMgr::Instance().CopyData();
  FadeTo(v->bg, 0.8f, 0.3f);
  ScaleTo(v->Panel, 1, 0.3f).SetEase(tt::Ease::OutBack);
}

void GoalsViewCtrl::ProcessEvent(const MessageBody& msg) {
  switch (msg.msgId) {
    case GoalsMes::CloseClick:
      views::ClickSound();
      Close(false);
      break;
    case GoalsMes::PlayClick:
      views::ClickSound();
      Play();
      break;
    case GoalsMes::FaceBookClick:
      views::ClickSound();
      Log::Debug("FaceBook点击");
      break;
    default:
      // Item clicks are matched through the table, so a new row's message needs no case here,
      // though it must also be listed in msgIds().
      for (int i = 0; i < 4; ++i)
        if (msg.msgId == kPreItems[i].msg) {
          views::ClickSound();
          ItemClick(i);
        }
      break;
  }
}

// Works as a toggle. A chosen slot gives its item back; a free slot tries to prepare one, and if
// that is refused the type is handed to the prepare panel before the purchase view opens. The
// stock is redrawn in all three cases.
void GoalsViewCtrl::ItemClick(int slot) {
  GoalsView* v = _View();
  if (!v || closing_) return;
  IPreparePanel& prepared = context_.PreparePanel();
  const PreItem& item = kPreItems[slot];
  const auto type = static_cast<ItemType>(item.type);
  if (!Taken(slot)) {
    views::SetActive(v->items[slot].enable, false);
    views::SetActive(v->items[slot].ok, false);
    prepared.SubPrePareBall(type);
    Taken(slot) = true;
  } else if (prepared.AddPrePareBall(type, 1)) {
    views::SetActive(v->items[slot].enable, true);
    views::SetActive(v->items[slot].ok, true);
    Taken(slot) = false;
    LogDataTool::LogEvent(CTSEnum::Req_PropWarPrepare, {item.logCode, 2});
    views::ReportItemUsed(item.type, context_.Level().LevelID());
  } else {
    Log::Debug(item.shortage);
    prepared.SetPrePareType(type);
    UIManager<BuyItemViewCtrl>::OpenFrom();
  }
  ShowStock(slot);
}

// Chosen items are taken back out of the prepare panel before the user data is restored, and their
// slots are marked free again. With toHearts set, the heart view opens at once, without waiting
// for the closing animation.
void GoalsViewCtrl::Close(bool toHearts) {
  GoalsView* v = _View();
  if (!v || closing_) return;  // one way out per open
  closing_ = true;
  IPreparePanel& prepared = context_.PreparePanel();
  for (int i = 0; i < 4; ++i)
    if (!Taken(i)) {
      prepared.SubPrePareBall(static_cast<ItemType>(kPreItems[i].type));
      Taken(i) = true;
    }
  prepared.Ready();
  // The snapshot predates any heart regenerated while the panel was open; the
  // restore must not take that heart back.
  JUserDataMgr& user = JUserDataMgr::Instance();
  int32_t hearts = user.GetPowerCount();
  user.RestoreData();
  // If the snapshot held 3 hearts and there are 4 now, the restore brings back 3 and this sets 4
  // again. A count that is not higher is left as restored.
  if (hearts > user.GetPowerCount()) user.SetPowerCount(hearts);

  FadeTo(v->bg, 0, 0.3f);
  tt::Sequence seq = tt::Sequence::Create();
  seq.Append(ScaleTo(v->Panel, 1.1f, 0.1f)).Append(ScaleTo(v->Panel, 0, 0.2f));
  seq.SetTarget(v->Panel);
  // Captures the context because the controller is disposed of first. Board control returns only
  // once the panel has shrunk, after 0.1 + 0.2 s, the same 0.3 s as the background fade.
  seq.OnComplete([c = &context_] {
    UIManager<GoalsViewCtrl>::DisposeFrom();
    c->Board().SetControlBuild(true);
  });
  if (auto* main = UIManager<MainViewCtrl>::ViewCtrl()) main->CloseGoalsPanel();
  if (toHearts) UIManager<HeartViewCtrl>::OpenFrom();
}

void GoalsViewCtrl::Play() {
  if (!_View() || closing_) return;
  // This check must come before closing_ is set, or Close() would return at once and the panel
  // would stay open.
  if (JUserDataMgr::Instance().GetPowerCount() <= 0) {
    Close(true);
    return;
  }
  closing_ = true;
  const LevelContext& c = context_;  // the controller goes with the dispose below
  c.Hearts().ConsumePower();
  c.Board().ClosBuildLogic();
  UIManager<GoalsViewCtrl>::DisposeFrom();
  c.Flow().ToLoading();
  c.Board().SetControlBuild(false);
}

}  // namespace game
