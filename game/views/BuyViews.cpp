/*
 * Sells goods through one shared panel layout and two controllers. On opening, a controller finds
 * what is on sale from the level context, remembers its id and hands the sprite and texts to Show.
 * A buy press goes through Pay; once that succeeds, the controller takes the view's one-shot,
 * refreshes the count shown on the goals panel or the HUD, starts the close animation and reports
 * the purchase. The item panel ends with DisposeFrom, the prop panel with CloseFrom, both from
 * PlayClose's callback.
 */
#include "game/views/BuyViews.h"

#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/core/Log.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/props/PropInfo.h"
#include "game/rules/ItemType.h"
#include "game/views/GameRunView.h"
#include "game/views/GoalsView.h"
#include "services/server/LogDataTool.h"

namespace game {

using views::FadeTo;
using views::ScaleTo;

namespace {

struct Goods {
  int32_t id;
  int32_t logCode;
  const char* sprite;
  const char* name;
  const char* info;
};

// The log codes do not follow the row order: Star logs 4 and Bottle logs 3, so a code must be read
// from its row and not worked out from the index.
constexpr Goods kItems[] = {
    {static_cast<int32_t>(ItemType::Dynamite), 1, "Aims/special_dynamite", PropInfo::DynamiteName,
     PropInfo::DynamiteInfo},
    {static_cast<int32_t>(ItemType::Rocket), 2, "Aims/special_rocket", PropInfo::RocketName, PropInfo::RocketInfo},
    {static_cast<int32_t>(ItemType::Star), 4, "Aims/special_star", PropInfo::StarName, PropInfo::StarInfo},
    {static_cast<int32_t>(ItemType::Bottle), 3, "Aims/special_bottle", PropInfo::BottleName, PropInfo::BottleInfo},
};

// Null for an id that has no row; both callers test for it.
const Goods* ItemGoods(int32_t id) {
  for (const Goods& g : kItems)
    if (g.id == id) return &g;
  return nullptr;
}

// Buys three of `id` for the price; false (and nothing changed) without the gold.
bool Pay(int32_t id) {
  JUserDataMgr& user = JUserDataMgr::Instance();
  // UseGold both checks and takes the price, so it comes first: when it refuses, the return leaves
  // the item store untouched.
  if (!user.UseGold(BuyPanel::kPrice)) return false;
  user.AddProp(id, BuyPanel::kCount);
  user.Buy(id, BuyPanel::kCount);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- the panel

void BuyPanel::InitCommponent() {
  views::LoadViewAtlases();
  panel = FindNode("P_Message");
  dimmer = Find<tt::Image>(DimmerPath());
  icon = Find<tt::Image>("P_Message/icon");
  goodsName = Find<tt::Text>("P_Message/name");
  goodsInfo = Find<tt::Text>("P_Message/desc");
  noGold = Find<tt::Text>("P_Message/Text");
  buyBtn = Find<tt::Button>("P_Message/Btn_Buy");
  // The message ids come from the derived class, which lets both panels share this binding while
  // each controller receives only its own presses.
  BindButton("P_Message/Btn_Close", CloseMsg());
  BindButton("P_Message/Btn_Buy", BuyMsg());
}

void BuyPanel::Show(const std::string& sprite, const char* name, const char* info, float dim) {
  // An empty sprite name leaves the icon as it was.
  if (icon && !sprite.empty()) icon->SetSpriteByName(sprite);
  views::SetText(goodsName, name);
  views::SetText(goodsInfo, info);
  views::SetScale(panel, 0);
  if (noGold) {
    // A no-gold flash may still be running from before; it is stopped first, or it could go on
    // changing the colour that is reset here.
    tt::Tween::Kill(noGold);
    noGold->setColor({0, 0, 0, 0});
    views::SetActive(noGold, false);
  }
  if (buyBtn) buyBtn->setInteractable(true);
  if (dimmer) {
    dimmer->setColor({0, 0, 0, 0});
    dimmer->setEnabled(true);
    FadeTo(dimmer, dim, 0.3f);
  }
  ScaleTo(panel, 1, 0.3f).SetEase(tt::Ease::OutBack);
}

void BuyPanel::PlayClose(std::function<void()> done) {
  if (dimmer) {
    // The callback runs 0.3 seconds later, so it holds a Ref and tests it before touching the
    // image.
    tt::Ref<tt::Image> d(dimmer);
    FadeTo(dimmer, 0, 0.3f).OnComplete([d] {
      if (d) d->setEnabled(false);
    });
  }
  tt::Sequence seq = tt::Sequence::Create();
  // With the bump the close takes 0.1 + 0.3 = 0.4 seconds, without it 0.3; `done` runs at the end
  // of either.
  if (BumpOnClose()) seq.Append(ScaleTo(panel, 1.1f, 0.1f));
  seq.Append(ScaleTo(panel, 0, 0.3f));
  seq.SetTarget(panel);
  seq.OnComplete(std::move(done));
}

// ---------------------------------------------------------------- items

void BuyItemViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  m_ItemID = static_cast<int32_t>(context_.PreparePanel().PrePareType());
  const Goods* goods = ItemGoods(m_ItemID);
  // An id without goods still opens the panel, with empty texts; ProcessEvent then ignores the buy
  // press and only closing works.
  if (BuyItemView* v = _View())
    v->Show(goods ? goods->sprite : "", goods ? goods->name : "", goods ? goods->info : "", 0.65f);
}

void BuyItemViewCtrl::ProcessEvent(const MessageBody& msg) {
  BuyItemView* v = _View();
  // One way out per open: a paid or closed panel ignores further presses.
  if (!v || !v->IsOpen() || v->oneShotTaken()) return;
  if (msg.msgId == BuyItemMes::BuyClick) {
    const Goods* goods = ItemGoods(m_ItemID);
    if (!goods) return;
    if (!Pay(m_ItemID)) {
      v->ShowNoGold();
      views::ClickSound();
      return;
    }
    // Taken only after the payment went through, so a refused one leaves the panel usable.
    v->OneShot();
    if (auto* goals = UIManager<GoalsViewCtrl>::ViewCtrl()) goals->RefrehItemNum(m_ItemID);
    views::PlaySound(views::kPaySound);
    v->PlayClose([] { UIManager<BuyItemViewCtrl>::DisposeFrom(); });
    LogDataTool::LogEvent(CTSEnum::Req_PropWarPrepare, {goods->logCode, 1});
    views::ReportItemBought(std::to_string(m_ItemID), context_.Level().LevelID());
  } else if (msg.msgId == BuyItemMes::CloseClick) {
    // Closing takes the one-shot too, so a buy press during the shrink cannot spend gold.
    v->OneShot();
    views::ClickSound();
    v->PlayClose([] { UIManager<BuyItemViewCtrl>::DisposeFrom(); });
  }
}

// ---------------------------------------------------------------- props

void BuyPropViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  const PropType type = context_.Props().CurrentPropType();
  const PropKind* kind = KindOf(type);
  m_PropID = kind ? kind->itemId : 0;
  if (type == PropType::MagicProp) Log::Debug(" Set Data ");
  if (BuyPropView* v = _View())
    v->Show(kind ? std::string("Atlas_GameRun/") + kind->sprite : "", PropInfo::NameOf(type), PropInfo::InfoOf(type),
            0.8f);
}

void BuyPropViewCtrl::ProcessEvent(const MessageBody& msg) {
  BuyPropView* v = _View();
  if (!v || !v->IsOpen() || v->oneShotTaken()) return;
  if (msg.msgId == BuyPropMes::BuyClick) {
    const PropKind* kind = KindOf(context_.Props().CurrentPropType());
    // The current prop is read again at the press and must match the id stored on opening; if it
    // changed meanwhile, nothing is sold, so the goods shown, paid for and logged stay the same.
    if (!kind || kind->itemId != m_PropID) return;
    if (!Pay(m_PropID)) {
      v->ShowNoGold();
      views::ClickSound();
      return;
    }
    v->OneShot();
    LogDataTool::LogEvent(CTSEnum::Req_PropWar, {kind->logCode, 1});
    if (auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl()) hud->RefeshProp(m_PropID);
    views::PlaySound(views::kPaySound);
    v->PlayClose([] { UIManager<BuyPropViewCtrl>::CloseFrom(); });
    views::ReportItemBought(std::to_string(m_PropID), context_.Level().LevelID());
  } else if (msg.msgId == BuyPropMes::CloseClick) {
    v->OneShot();
    views::ClickSound();
    v->PlayClose([] { UIManager<BuyPropViewCtrl>::CloseFrom(); });
  }
}

}  // namespace game
