#include "game/views/LevelPanels.h"

#include <algorithm>

#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/core/Log.h"
#include "game/entities/MomentEntity.h"
#include "game/rules/ItemType.h"
#include "game/views/GameRunView.h"
#include "game/views/MainView.h"
#include "game/views/PanelStubs.h"
#include "services/server/LogDataTool.h"

using views::FadeTo;
using views::MoveTo;
using views::ScaleTo;

namespace {
std::string Idx(const std::string& head, int i) { return head + std::to_string(i); }
tt::RectTransform* RT(tt::Transform* t) { return dynamic_cast<tt::RectTransform*>(t); }
tt::Image* ImageOf(tt::RectTransform* t) { return t ? t->gameObject()->GetComponent<tt::Image>() : nullptr; }
tt::Text* TextOf(tt::RectTransform* t) { return t ? t->gameObject()->GetComponent<tt::Text>() : nullptr; }
}  // namespace

// ================================ target slots ================================

void TargetSlots::Remember() {
  iconHome = views::HomePositions(icon);
  countHome = views::HomePositions(count);
  tickHome = views::HomePositions(tick);
  frameHome = views::HomePositions(frame);
}

void TargetSlots::Fill(const game::IPanelLevel& level, const char* panel, bool ticks, bool alwaysTick) {
  const auto& targets = level.EliminateTargets();
  const size_t total = targets.size();
  views::LogExtraTargets(panel, total);
  int32_t n = static_cast<int32_t>(std::min<size_t>(total, views::kTargetSlots));
  views::LayoutSlots(icon, iconHome, n, d);
  views::LayoutFollowers(count, countHome, n, d);
  views::LayoutFollowers(tick, tickHome, n, d);
  views::LayoutFollowers(frame, frameHome, n, d);
  for (int i = 0; i < n; ++i) {
    auto [id, left] = targets[static_cast<size_t>(i)];
    views::SetItemIcon(ImageOf(icon[i]), id);
    views::SetText(TextOf(count[i]), std::to_string(left));
    bool met = alwaysTick || (ticks && left <= 0);
    views::SetActive(tick[i], met);
    views::SetActive(count[i], !met);
  }
}

// ================================ short banners ================================

void PlayBanner(tt::RectTransform* banner, std::function<void()> done) {
  if (!banner) {
    if (done) done();
    return;
  }
  tt::Tween::Kill(banner);
  tt::Vector2 p = banner->anchoredPosition();
  banner->setAnchoredPosition({-800, p.y});
  tt::Sequence s = tt::Sequence::Create();
  s.Append(MoveTo(banner, {0, p.y}, 0.3f))
      .AppendInterval(0.8f)
      .Append(MoveTo(banner, {-50, p.y}, 0.2f))
      .Append(MoveTo(banner, {800, p.y}, 0.3f));
  s.SetTarget(banner);
  s.OnComplete(std::move(done));
}

void LastTenBallViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  if (auto* v = ViewAs<LastTenBallView>()) PlayBanner(v->banner, [] { UIManager<LastTenBallViewCtrl>::CloseFrom(); });
}

void OneGoalViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  if (auto* v = ViewAs<OneGoalView>()) PlayBanner(v->banner, [] { UIManager<OneGoalViewCtrl>::CloseFrom(); });
}

// ================================ level complete ================================

void LevelCompleteView::InitCommponent() {
  views::LoadViewAtlases();
  animator = Find<tt::Animator>("");
  for (int i = 0; i < 3; ++i) stars[i] = Find<tt::Image>(Idx("Banner/Stars/s", i));
}

void LevelCompleteView::ShowStars(int32_t count) {
  if (count == starsShown) return;
  bool set = true;
  for (int i = 0; i < 3; ++i)
    if (stars[i]) set &= stars[i]->SetSpriteByName(i < count ? "Atlas_GameRun/star_lit" : "Atlas_GameRun/star_gray");
  if (set) starsShown = count;  // else the atlas is still loading: again on the next tick
}

void LevelCompleteViewCtrl::OpenFrom(const tt::Objects& data) {
  m_AnimationState = AnimationState::None;
  timer = 0;
  // The level is over: the banners of play make way, so nothing on the screen
  // still counts targets or celebrates a combo beside "level complete".
  UIManager<OneGoalViewCtrl>::CloseFrom();
  UIManager<LastTenBallViewCtrl>::CloseFrom();
  game::MomentEntityMgr::EndAll();
  ViewCtrl::OpenFrom(data);
}

void LevelCompleteViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  NeedUpdate = true;
  auto* v = ViewAs<LevelCompleteView>();
  if (v) v->ShowStars(context_.PanelLevel().GetStar());
  if (v && v->animator) v->animator->SetTrigger("active");
  views::PlaySound(30066);
  m_AnimationState = AnimationState::Open;
  timer = 0;
  if (auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl()) hud->MaskSecOpen();
}

void LevelCompleteViewCtrl::CtrlUpdate(float ms) {
  // The stars follow the score while the banner shows, as the HUD's bar does.
  if (auto* v = ViewAs<LevelCompleteView>(); v && m_AnimationState == AnimationState::Open)
    v->ShowStars(context_.PanelLevel().GetStar());
  timer += ms;
  if (timer <= kShowMs || m_AnimationState != AnimationState::Open) return;
  timer = 0;
  auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl();
  if (hud) hud->MaskSecClose();
  if (hud && context_.Level().StepsLeft() > 1) hud->SkipBtnEnable(true);
  const tt::Object* owner = View && View->_ui ? View->_ui.get() : nullptr;
  tt::Tween::DelayedCall(owner, 0.3f, [c = &context_] { c->EnergyPanel().GameWinWithStep(); });
  m_AnimationState = AnimationState::Close;
  UIManager<LevelCompleteViewCtrl>::CloseFrom();
}

// ================================ goals banner ================================

void GoalsLandView::InitCommponent() {
  views::LoadViewAtlases();
  Land = RT(FindNode("Land"));
  LandImg = Find<tt::Image>("Land");
  Title = Find<tt::Text>("Land/Title");
  Panel = FindNode("Land/Panel");
  blur = Find<tt::Image>("blur");
  for (int i = 0; i < views::kTargetSlots; ++i) {
    slots.icon[i] = RT(FindNode(Idx("Land/Panel/goals_Item", i)));
    slots.frame[i] = RT(FindNode(Idx("Land/Panel/num_bg", i)));
    slots.count[i] = RT(FindNode(Idx("Land/Panel/Item_Num", i)));
  }
  slots.d = {75, 0};
  slots.Remember();
}

void GoalsLandViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  GoalsLandView* v = _View();
  if (!v) return;
  context_.EnergyPanel().SetGameWin(false);
  if (v->Land) v->Land->setSizeDelta({250, 370});
  views::SetScale(v->Panel, 0);
  views::SetAlpha(v->Title, 0);
  views::SetAlpha(v->LandImg, 1);
  views::SetAlpha(v->blur, 0);
  views::SetText(v->Title, views::LevelTitle(context_.Level().LevelID()));
  token_ = std::make_shared<int>(0);
  std::weak_ptr<void> alive = token_;
  views::WithItemIcons(alive, [this] {
    if (GoalsLandView* view = _View()) view->slots.Fill(context_.PanelLevel(), "GoalsLandView", false);
  });

  tt::RectTransform* land = v->Land;
  auto size = [land](tt::Vector2 to, float s) {
    return land ? tt::Tween::To<tt::Vector2>(
                      land, [land] { return land->sizeDelta(); }, [land](tt::Vector2 p) { land->setSizeDelta(p); }, to,
                      s)
                : tt::Tween{};
  };
  tt::Sequence seq = tt::Sequence::Create();
  auto put = [&seq](float at, tt::Tween t) {
    if (t) seq.Insert(at, t.SetEase(tt::Ease::Linear));
  };
  put(0, size({1280, 370}, 0.5f));
  put(0, FadeTo(v->Title, 1, 0.5f));
  put(0, FadeTo(v->blur, 0.3f, 0.5f));
  put(0.5f, ScaleTo(v->Panel, 1, 0.5f));
  put(0.5f, FadeTo(v->blur, 1, 0.3f));
  put(2.0f, ScaleTo(v->Panel, 0, 0.5f));
  put(2.0f, size({250, 370}, 0.5f));
  put(2.0f, FadeTo(v->blur, 0.3f, 0.5f));
  put(2.3f, FadeTo(v->Title, 0, 0.5f));
  put(2.3f, FadeTo(v->LandImg, 0, 0.5f));
  seq.SetTarget(v->_ui.get());
  seq.OnComplete([c = &context_] {
    UIManager<GameRunViewCtrl>::OpenFrom({true, true});
    c->Pipeline().StartDeal();
    if (auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl()) hud->CheckCurrentLevel();
    UIManager<GoalsLandViewCtrl>::DisposeFrom();
  });
}

// ================================ pre-level goals panel ================================

namespace {
struct PreItem {
  int32_t type;
  int32_t logCode;
  uint16_t msg;
  const char* shortage;
};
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
    std::string base = Idx("Panel/p_Goals/User_ItemLand/Use_Item", i);
    BindButton(base, kPreItems[i].msg);
    items[i].enable = FindNode(base + "/bg_enable");
    items[i].ok = FindNode(base + "/img_ok");
    items[i].numRoot = FindNode(base + "/img_num");
    items[i].num = Find<tt::Text>(base + "/img_num/Item_Num");
    items[i].add = FindNode(base + "/btn_add");
  }
  for (int i = 0; i < views::kTargetSlots; ++i) {
    slots.icon[i] = RT(FindNode(Idx("Panel/p_Goals/item_Land/goals_Item", i)));
    slots.frame[i] = RT(FindNode(Idx("Panel/p_Goals/item_Land/bg", i)));
    slots.count[i] = RT(FindNode(Idx("Panel/p_Goals/item_Land/num_Item", i)));
  }
  slots.d = {120, 0};
  slots.Remember();
}

std::vector<uint16_t> GoalsViewCtrl::msgIds() const {
  using namespace GoalsMes;
  return {CloseClick, FirstClick, SecondClick, ThreeClick, FourClick, PlayClick, FaceBookClick};
}

bool& GoalsViewCtrl::Taken(int slot) {
  switch (slot) {
    case 0: return Click1;
    case 1: return Click2;
    case 2: return Click3;
    default: return Click4;
  }
}

void GoalsViewCtrl::ShowStock(int slot) {
  GoalsView* v = _View();
  if (!v || slot < 0 || slot >= 4) return;
  int32_t n = JUserDataMgr::Instance().GetPropCount(kPreItems[slot].type);
  views::SetActive(v->items[slot].add, n <= 0);
  views::SetActive(v->items[slot].numRoot, n > 0);
  if (n > 0) views::SetText(v->items[slot].num, std::to_string(n));
}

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
      for (int i = 0; i < 4; ++i)
        if (msg.msgId == kPreItems[i].msg) {
          views::ClickSound();
          ItemClick(i);
        }
      break;
  }
}

void GoalsViewCtrl::ItemClick(int slot) {
  GoalsView* v = _View();
  if (!v || closing_) return;
  game::IPreparePanel& prepared = context_.PreparePanel();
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
    // The item shop comes with the shop; until then the shortage is only logged.
    Log::Debug(item.shortage);
    prepared.SetPrePareType(type);
  }
  ShowStock(slot);
}

void GoalsViewCtrl::Close(bool toHearts) {
  GoalsView* v = _View();
  if (!v || closing_) return;  // one way out per open
  closing_ = true;
  game::IPreparePanel& prepared = context_.PreparePanel();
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
  if (hearts > user.GetPowerCount()) user.SetPowerCount(hearts);

  FadeTo(v->bg, 0, 0.3f);
  tt::Sequence seq = tt::Sequence::Create();
  seq.Append(ScaleTo(v->Panel, 1.1f, 0.1f)).Append(ScaleTo(v->Panel, 0, 0.2f));
  seq.SetTarget(v->Panel);
  seq.OnComplete([c = &context_] {
    UIManager<GoalsViewCtrl>::DisposeFrom();
    c->Board().SetControlBuild(true);
  });
  if (auto* main = UIManager<MainViewCtrl>::ViewCtrl()) main->CloseGoalsPanel();
  if (toHearts) UIManager<HeartViewCtrl>::OpenFrom();
}

void GoalsViewCtrl::Play() {
  if (!_View() || closing_) return;
  if (JUserDataMgr::Instance().GetPowerCount() <= 0) {
    Close(true);
    return;
  }
  closing_ = true;
  const game::LevelContext& c = context_;  // the controller goes with the dispose below
  c.Hearts().ConsumePower();
  c.Board().ClosBuildLogic();
  UIManager<GoalsViewCtrl>::DisposeFrom();
  c.Flow().ToLoading();
  c.Board().SetControlBuild(false);
}

// ================================ five more balls ================================

void AddBallView::InitCommponent() {
  panel = FindNode("P_Message");
  noGold = Find<tt::Text>("P_Message/Text");
  mask = Find<tt::Image>("mask");
  buyBtn = Find<tt::Button>("P_Message/Btn_Buy");
  BindButton("P_Message/Btn_Close", AddBallMes::CloseClick);
  BindButton("P_Message/Btn_Buy", AddBallMes::BuyClick);
}

void AddBallView::PlayClose(std::function<void()> done) {
  FadeTo(mask, 0, 0.3f);
  tt::Sequence seq = tt::Sequence::Create();
  seq.Append(ScaleTo(panel, 1.1f, 0.1f)).Append(ScaleTo(panel, 0, 0.3f));
  seq.SetTarget(panel);
  seq.OnComplete(std::move(done));
}

void AddBallView::ShowNoGold() {
  if (!noGold) return;
  if (buyBtn) buyBtn->setInteractable(false);
  tt::Tween::Kill(noGold);
  views::SetActive(noGold, true);
  noGold->setColor({0, 0, 0, 0});
  tt::Ref<tt::Button> b(buyBtn);
  tt::Ref<tt::Text> t(noGold);
  tt::Sequence seq = tt::Sequence::Create();
  seq.Append(FadeTo(noGold, 1, 0.5f)).AppendInterval(1).Append(FadeTo(noGold, 0, 0.5f));
  seq.SetTarget(noGold);
  seq.OnComplete([b, t] {
    if (b) b->setInteractable(true);
    if (t) t->gameObject()->SetActive(false);
  });
}

void AddBallViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  AddBallView* v = _View();
  if (!v) return;
  v->paid = false;
  views::SetScale(v->panel, 0);
  if (v->noGold) {
    v->noGold->setColor({0, 0, 0, 0});
    views::SetActive(v->noGold, false);
  }
  if (v->buyBtn) v->buyBtn->setInteractable(true);
  if (v->mask) {
    v->mask->setColor({0, 0, 0, 0});
    v->mask->setEnabled(true);
    FadeTo(v->mask, 0.8f, 0.3f);
  }
  ScaleTo(v->panel, 1, 0.3f).SetEase(tt::Ease::OutBack);
}

void AddBallViewCtrl::ProcessEvent(const MessageBody& msg) {
  AddBallView* v = _View();
  if (!v || !v->IsOpen()) return;
  // The panel leaves once, by paying or by closing; presses while it animates out
  // do nothing (a second payment would spend the gold twice).
  if (v->oneShotTaken()) return;
  if (msg.msgId == AddBallMes::BuyClick) {
    views::ClickSound();
    if (!JUserDataMgr::Instance().UseGold(kPrice)) {
      v->ShowNoGold();
      return;
    }
    v->OneShot();
    v->paid = true;
    context_.PanelLevel().SetStep(kSteps);
    context_.Scene().RefeshStepText();
    context_.Flow().ToRunning();
    views::PlaySound(views::kPaySound);
    v->PlayClose([] { UIManager<AddBallViewCtrl>::CloseFrom(); });
    LogDataTool::LogEvent(CTSEnum::Req_PropWar, {0, 1});
    views::ReportItemBought("AddBall", context_.Level().LevelID());
  } else if (msg.msgId == AddBallMes::CloseClick) {
    views::ClickSound();
    v->OneShot();
    v->PlayClose([c = &context_] {
      UIManager<AddBallViewCtrl>::CloseFrom();
      if (!c->Play().IsGameOver()) c->Flow().ToGameFail();
    });
  }
}

// ================================ win ================================

void WinView::InitCommponent() {
  views::LoadViewAtlases();
  Bg = FindNode("Bg");
  Title = Find<tt::Text>("Bg/Title");
  dimmer = Find<tt::Image>("");
  for (int i = 0; i < 3; ++i) stars[i] = FindNode(Idx("Bg/StarPanel/Image_star_gray", i));
  pigFull = Find<tt::Text>("Bg/Image/Full");
  pigNum = Find<tt::Text>("Bg/Image/Num");
  pig = Find<tt::Animator>("Bg/pigImg");
  score = Find<tt::Text>("Bg/ScoreBg/Score");
  BindButton("Bg/ContinueBtn", WinMes::GoBuildView, true);
  for (int i = 0; i < views::kTargetSlots; ++i) {
    slots.icon[i] = RT(FindNode(Idx("Bg/item_Land/Settle_Item", i)));
    slots.tick[i] = RT(FindNode(Idx("Bg/item_Land/Image", i)));
  }
  slots.d = {120, 0};
  slots.Remember();
}

void WinViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  NeedUpdate = true;
  WinView* v = _View();
  if (!v) return;
  views::SetScale(v->Bg, 0);
  if (v->dimmer) {
    v->dimmer->setColor({0, 0, 0, 0});
    v->dimmer->setEnabled(false);
  }
  for (tt::Transform* s : v->stars) views::SetActive(s, false);
  JUserDataMgr& user = JUserDataMgr::Instance();
  user.AddPowerCount(1);
  views::SetText(v->Title, views::LevelTitle(context_.Level().LevelID()));
  token_ = std::make_shared<int>(0);
  std::weak_ptr<void> alive = token_;
  views::WithItemIcons(alive, [this] {
    if (WinView* view = _View()) view->slots.Fill(context_.PanelLevel(), "WinView", true, true);
  });
  user.AddPiggyBankNum(100);
  int32_t pig = user.GetPiggyBankNum();
  bool full = pig >= JUserDataMgr::kPiggyBankCap;
  views::SetText(v->pigFull, full ? "充满!" : "收集~");
  views::SetText(v->pigNum, std::to_string(pig));
  if (v->pig) v->pig->SetBool("PigFull", full);
  m_starCount = context_.PanelLevel().GetStar();
  v->scoreRoll.Reset(0, v->score);
  v->scoreRoll.SetTarget(context_.PanelLevel().Score());
  m_BoxState = 0;
  IsPlayOver = false;
  timer = 0;

  if (v->dimmer) v->dimmer->setEnabled(true);
  tt::Sequence seq = tt::Sequence::Create();
  seq.Append(FadeTo(v->dimmer, 0.9f, 1.0f));
  seq.Append(ScaleTo(v->Bg, 1, 0.5f).SetEase(tt::Ease::OutBack));
  seq.SetTarget(v->_ui.get());
  std::weak_ptr<void> still = token_;
  seq.OnComplete([this, still] {
    if (still.expired() || m_starCount < 1) return;
    m_BoxState = 1;
    IsPlayOver = true;
    timer = 0;
  });
}

void WinViewCtrl::ShowStar(int k) {
  views::PlaySound(30069);
  if (WinView* v = _View(); v && k >= 0 && k < 3) views::SetActive(v->stars[k], true);
}

void WinViewCtrl::CtrlUpdate(float ms) {
  if (WinView* v = _View()) v->scoreRoll.Update(ms, v->score);
  if (!IsPlayOver) return;
  timer += ms;
  if (m_BoxState == 1 || m_BoxState == 2) {
    if (timer < Times) return;
    timer -= Times;
    int k = m_BoxState - 1;
    ShowStar(k);
    m_BoxState = m_starCount >= k + 2 ? k + 2 : 0;
    if (m_BoxState == 0) IsPlayOver = false;
  } else if (m_BoxState == 3) {
    if (timer < Times) return;
    timer = 0;
    ShowStar(2);
    m_BoxState = 0;
    IsPlayOver = false;
  }
}

void WinViewCtrl::ProcessEvent(const MessageBody& msg) {
  WinView* v = _View();
  if (msg.msgId != WinMes::GoBuildView || !v) return;
  views::PlaySound(views::kPlaySound);
  FadeTo(v->dimmer, 1, 10);
  tt::Tween t = ScaleTo(v->Bg, 0, 0.5f);
  auto leave = [c = &context_] {
    UIManager<GameRunViewCtrl>::CloseFrom();
    c->Board().ResetAllEntity();
    UIManager<WinViewCtrl>::CloseFrom();
    c->Flow().ToBuild(3, false);
  };
  if (t) t.OnComplete(leave);
  else leave();
}

// ================================ fail ================================

void FailView::InitCommponent() {
  views::LoadViewAtlases();
  panel = FindNode("P_Message");
  mask = Find<tt::Image>("mask");
  Title = Find<tt::Text>("P_Message/Title");
  BindButton("P_Message/Btn_Buy", FailMes::RetryClick, true);
  BindButton("P_Message/Btn_Close", FailMes::CloseClick, true);
  for (int i = 0; i < views::kTargetSlots; ++i) {
    slots.icon[i] = RT(FindNode(Idx("P_Message/Panel/Item_goals", i)));
    slots.frame[i] = RT(FindNode(Idx("P_Message/Panel/Image", i)));
    slots.count[i] = RT(FindNode(Idx("P_Message/Panel/Item_num", i)));
    slots.tick[i] = RT(FindNode(Idx("P_Message/Panel/Ok", i)));
  }
  slots.d = {140, 0};
  slots.Remember();
}

void FailViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  FailView* v = _View();
  if (!v) return;
  if (auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl()) hud->BaseLandAnimLeave();
  token_ = std::make_shared<int>(0);
  std::weak_ptr<void> alive = token_;
  views::WithItemIcons(alive, [this] {
    if (FailView* view = _View()) view->slots.Fill(context_.PanelLevel(), "FailView", true);
  });
  views::SetText(v->Title, views::LevelTitle(context_.Level().LevelID()));
  views::SetScale(v->panel, 0);
  if (v->mask) {
    v->mask->setEnabled(true);
    v->mask->setColor({0, 0, 0, 0});
  }
  FadeTo(v->mask, 0.8f, 0.3f);
  ScaleTo(v->panel, 1, 0.3f).SetEase(tt::Ease::OutBack);
  views::PlaySound(30067);
}

void FailViewCtrl::ProcessEvent(const MessageBody& msg) {
  FailView* v = _View();
  if (!v) return;
  int32_t index;
  if (msg.msgId == FailMes::RetryClick) index = 2;
  else if (msg.msgId == FailMes::CloseClick) index = 0;
  else return;
  views::ClickSound();
  if (v->mask) {
    tt::Ref<tt::Image> m(v->mask);
    FadeTo(v->mask, 1, 0.3f).OnComplete([m] {
      if (m) m->setEnabled(false);
    });
  }
  tt::Sequence seq = tt::Sequence::Create();
  seq.Append(ScaleTo(v->panel, 1.1f, 0.1f)).Append(ScaleTo(v->panel, 0, 0.3f));
  seq.SetTarget(v->panel);
  seq.OnComplete([index, c = &context_] {
    UIManager<FailViewCtrl>::CloseFrom();
    UIManager<GameRunViewCtrl>::CloseFrom();
    c->Flow().ToBuild(index, false);
  });
}
