/*
 * Runs the main screen and the hearts panel opened from it. Buttons send messages, and the
 * controllers' ProcessEvent turns them into actions on the saved user data, the level context and
 * the views. The main view remembers where its bars stand at binding, slides them out when a level
 * is started and back when the player returns. The hearts panel takes control from the board while
 * it is open, and on closing gives it back and may reopen the main screen with its bars sliding
 * in.
 */
#include "game/views/MainView.h"

#include "Frame/audio/AudioMgr.h"
#include "Frame/store/JSoundsDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/rules/SystemDataMgr.h"
#include "game/views/GoalsView.h"
#include "game/views/LevelView.h"
#include "game/views/QuitAppView.h"
#include "game/views/TipsView.h"
#include "game/views/TownViews.h"
#include "game/views/ViewKit.h"
#include "services/server/LogDataTool.h"

namespace game {

using views::FadeTo;
using views::MoveTo;
using views::ScaleTo;

namespace {
tt::RectTransform* RT(tt::Transform* t) { return dynamic_cast<tt::RectTransform*>(t); }
// A missing node gives zero, which does no harm because the code that moves the bars skips null
// ones.
tt::Vector2 Home(tt::RectTransform* rt) { return rt ? rt->anchoredPosition() : tt::Vector2{}; }
int32_t NoReady() { return SystemDataMgr::Instance().NoReady(); }

// "Btn_Xieyi" shows the privacy text, its close button hides it.
void BindPrivacy(MainView& v) {
  tt::Ref<tt::Transform> panel(v.privatePanel);
  // Calling show does not switch the panel; it returns a click handler that remembers whether to
  // show or hide it.
  auto show = [panel](bool on) {
    return [panel, on] {
      views::ClickSound();
      if (panel) panel->gameObject()->SetActive(on);
    };
  };
  if (auto* open = v.Find<tt::Button>("Btn_Xieyi")) open->onClick.AddListener(show(true));
  if (auto* close = v.Find<tt::Button>("PrivateUI/Panel/btnPrivateClose")) close->onClick.AddListener(show(false));
}
}  // namespace

// ================================ main screen ================================

void MainView::InitCommponent() {
  views::LoadViewAtlases();
  heartBar = RT(FindNode("Bar_Heart"));
  goldBar = RT(FindNode("Bar_Gold"));
  setBtn = RT(FindNode("Btn_Set"));
  pigBtn = RT(FindNode("Btn_Tips"));
  privacyBtn = RT(FindNode("Btn_Xieyi"));
  bottom = RT(FindNode("P_MainBottom"));
  // The homes are read here, while the bars still stand where the prefab puts them. Read after
  // BandsOut, they would be off-screen places and BandsIn could not bring the bars back.
  heartHome = Home(heartBar);
  goldHome = Home(goldBar);
  setHome = Home(setBtn);
  pigHome = Home(pigBtn);
  privacyHome = Home(privacyBtn);
  bottomHome = Home(bottom);
  giftIconPos = Home(RT(FindNode("gift0")));

  heartNum = Find<tt::Text>("Bar_Heart/img_Heart/heartNum");
  timeText = Find<tt::Text>("Bar_Heart/timeText");
  heartAdd = FindNode("Bar_Heart/g_addBtn");
  goldText = Find<tt::Text>("Bar_Gold/g_Sum");
  levelText = Find<tt::Text>("P_MainBottom/btn_Build/Button/Level");
  playBtn = Find<tt::Button>("P_MainBottom/btn_Build/Button");
  soundOpen = FindNode("Btn_Set/Open");
  soundClose = FindNode("Btn_Set/Close");
  pigText = Find<tt::Text>("Btn_Tips/Text");
  pigInfo = FindNode("Btn_Tips/Info");

  // The play button spends a heart: one press per showing of the screen.
  BindButton("P_MainBottom/btn_Build/Button", MainMes::PlayGame, true);
  BindButton("Bar_Heart", MainMes::addHeartClick);
  BindButton("Bar_Gold", MainMes::ShopClick);
  BindButton("Bar_Gold/g_addBtn", MainMes::ShopClick);
  goldAdd = Find<tt::Button>("Bar_Gold/g_addBtn");
  BindButton("Btn_Set", MainMes::setPanelClick);
  BindButton("Btn_Tips/Button", MainMes::openTips);
  BindButton("P_MainBottom/btn_Shop", MainMes::ShopClick);
  BindButton("P_MainBottom/btn_Build", MainMes::BuildClick);
  BindButton("P_MainBottom/btn_Rank", MainMes::RankClick);
  BindButton("Btn_Map", LevelViewMes::OpenMap);
  realName.Bind(*this);
  rankPanel = FindNode("P_Rank");
  privatePanel = FindNode("PrivateUI");
  views::SetActive(rankPanel, false);
  views::SetActive(privatePanel, false);
  BindPrivacy(*this);
  tabs.Bind(*this);
  tabs.ChooseHomeAtOnce();
  toasts.Bind(RT(FindNode("TipsParent")), RT(FindNode("TipsParent/TipsBg")));
}

void MainView::BandsOut(bool animate) {
  struct Out {
    tt::RectTransform* rt;
    bool vertical;
    float to;
  };
  // The flag picks the axis that changes: a gold bar at (200, -80) goes to (200, 1500), while a
  // sound button at (400, -80) goes to (1500, -80).
  const Out outs[] = {{heartBar, true, 1500}, {goldBar, true, 1500}, {privacyBtn, true, 1500},
                      {setBtn, false, 1500}, {pigBtn, false, 1000}};
  for (const Out& o : outs) {
    if (!o.rt) continue;
    tt::Vector2 p = o.rt->anchoredPosition();
    tt::Vector2 to = o.vertical ? tt::Vector2{p.x, o.to} : tt::Vector2{o.to, p.y};
    // A slide still running from BandsIn would fight the new one, or overwrite the position set at
    // once.
    tt::Tween::Kill(o.rt);
    if (animate) MoveTo(o.rt, to, animTime);
    else o.rt->setAnchoredPosition(to);
  }
}

void MainView::BandsIn() {
  const std::pair<tt::RectTransform*, tt::Vector2> homes[] = {
      {heartBar, heartHome}, {goldBar, goldHome}, {privacyBtn, privacyHome}, {setBtn, setHome}, {pigBtn, pigHome}};
  for (auto [rt, home] : homes)
    if (rt) {
      tt::Tween::Kill(rt);
      MoveTo(rt, home, animTime);
    }
}

std::vector<uint16_t> MainViewCtrl::msgIds() const {
  namespace M = MainMes;
  return {M::goldClick, M::setPanelClick, M::addHeartClick, M::openTips, M::ShopClick,
          M::BuildClick, M::RankClick, M::PlayGame, M::RealName, RefeshMes::RefeshHeart,
          RefeshMes::RefeshGold, RefeshMes::RefeshTime, M::ShowTips, M::CloseRealName, LevelViewMes::OpenMap};
}

void MainViewCtrl::OpenFrom(const tt::Objects& data) {
  // Stored before the base call because OpenSuccess reads it. The hearts panel passes true when it
  // closes.
  DoComeBack = tt::BoxBool(data, 0);
  ViewCtrl::OpenFrom(data);
}

void MainViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  NeedUpdate = true;
  context_.PreparePanel().Ready();
  MainView* v = _View();
  if (!v) return;
  JUserDataMgr& user = JUserDataMgr::Instance();
  views::SetText(v->goldText, std::to_string(user.GetGoldCount()));
  RefreshPower();
  views::SetText(v->levelText, views::PlayTitle(user.GetLevel()));
  // Puts the bars home at once and switches them on, undoing whatever an earlier BandsOut or
  // MapShown left behind.
  for (auto [rt, home] : {std::pair{v->heartBar, v->heartHome}, std::pair{v->goldBar, v->goldHome},
                          std::pair{v->privacyBtn, v->privacyHome}, std::pair{v->setBtn, v->setHome},
                          std::pair{v->bottom, v->bottomHome}, std::pair{v->pigBtn, v->pigHome}}) {
    if (!rt) continue;
    tt::Tween::Kill(rt);
    rt->setAnchoredPosition(home);
    rt->gameObject()->SetActive(true);
  }
  if (v->tabs.chosen() != MainTabs::Home) {  // back on the shop or rank page: its buttons stay away
    // Must follow the loop above, which has just switched these buttons on.
    views::SetActive(v->setBtn, false);
    views::SetActive(v->pigBtn, false);
    views::SetActive(v->FindNode("Btn_Map"), false);
  }
  views::SetActive(v->FindNode("gift0"), false);
  views::SetActive(v->FindNode("gift1"), false);
  RefreshPiggyBankState();
  if (DoComeBack) {
    // The bars jump out at once and then slide in, so the gold bar starts from height 1500.
    // Without the jump they would already be home and the slide would show nothing.
    AllUIMove();
    CloseGoalsPanel();
  }
  bool sound = JSoundsDataMgr::Instance().GetAudioSwitch();
  views::SetActive(v->soundOpen, sound);
  views::SetActive(v->soundClose, !sound);
  ShowRealNameIfNeeded();
}

void MainViewCtrl::CtrlUpdate(float) {
  // Stands before the key test, whose early return would otherwise skip it on frames without a key
  // press.
  RealNameUpdate();
  // The phone's back key (Escape on the desktop) asks before leaving the game; a
  // second press while it asks means no.
  if (!tt::Input::GetKeyDown(tt::KeyCode::Escape) && !tt::Input::GetKeyDown(tt::KeyCode::Back)) return;
  if (UIManager<QuitAppViewCtrl>::ViewCtrl()) MessageSend::Send(QuitAppMes::CloseClick);
  else UIManager<QuitAppViewCtrl>::OpenFrom();
}

void MainViewCtrl::RefreshPower() { RefeshPower(JUserDataMgr::Instance().GetPowerCount()); }

void MainViewCtrl::RefeshPower(int32_t num) {
  MainView* v = _View();
  if (!v) return;
  views::SetText(v->heartNum, std::to_string(num));
  bool full = num >= JUserDataMgr::kPowerFull;
  if (full) {
    views::SetText(v->timeText, "已满");
    JUserDataMgr& user = JUserDataMgr::Instance();
    // A saved count above the cap is written back as the cap and marked as changed. The test
    // avoids marking the data when it already equals the cap.
    if (user.GetPowerCount() != JUserDataMgr::kPowerFull) {
      user.SetPowerCount(JUserDataMgr::kPowerFull);
      user.dataChange = true;
    }
  }
  views::SetActive(v->heartAdd, !full);
}

void MainViewCtrl::OpenAddHeartBtn() {
  if (MainView* v = _View()) views::SetActive(v->heartAdd, true);
}
void MainViewCtrl::CloseAddHeartBtn() {
  if (MainView* v = _View()) views::SetActive(v->heartAdd, false);
}

// The text, the info mark and the animator's flag all follow one test, so they change together
// once the saved amount reaches the cap.
void MainViewCtrl::RefreshPiggyBankState() {
  MainView* v = _View();
  if (!v) return;
  bool full = JUserDataMgr::Instance().GetPiggyBankNum() >= JUserDataMgr::kPiggyBankCap;
  views::SetText(v->pigText, full ? "充满" : "收集");
  views::SetActive(v->pigInfo, full);
  if (auto* a = v->Find<tt::Animator>("Btn_Tips/Button")) a->SetBool("PigFull", full);
}

void MainViewCtrl::SetPlayInteractable(bool state) {
  if (MainView* v = _View(); v && v->playBtn) v->playBtn->setInteractable(state);
}

void MainViewCtrl::AllUIMove() {
  if (MainView* v = _View()) v->BandsOut(false);
}
// Slides the bars and the chest bar away for a level start; CloseGoalsPanel undoes both and also
// frees the play button.
void MainViewCtrl::OpenGoalsPanel() {
  if (MainView* v = _View()) v->BandsOut(true);
  if (BoxBarViewCtrl* bar = UIManager<BoxBarViewCtrl>::ViewCtrl()) bar->BoxMove(true);
}
void MainViewCtrl::CloseGoalsPanel() {
  MainView* v = _View();
  if (!v) return;
  v->BandsIn();
  if (BoxBarViewCtrl* bar = UIManager<BoxBarViewCtrl>::ViewCtrl()) bar->BoxMove(false);
  v->ResetOneShot();  // back on the main screen without a level: play works again
}

void MainViewCtrl::PlayGame() {
  // The level logic's level when the map chose one (never above the saved one),
  // else the saved level.
  const int32_t chosen = context_.Level().LevelID();
  // With saved level 12, a chosen level 5 starts 5, while 0 or 15 falls back to 12.
  const int32_t saved = chosen >= 1 && chosen <= JUserDataMgr::Instance().GetLevel() ? chosen : JUserDataMgr::Instance().GetLevel();
  if (views::AllLevelsDone(saved)) {  // nothing left to start; the map replays levels
    views::ClickSound();
    // This press has already used up the play button's one shot, so without the reset the button
    // would stay dead until the screen is shown again.
    if (MainView* v = _View()) v->ResetOneShot();
    return;
  }
  // The bars leave before the level row is known to load; the failure branch below brings them
  // back.
  OpenGoalsPanel();
  IPanelLevel& level = context_.PanelLevel();
  views::ClickSound();
  views::PlaySound(views::kPlaySound);
  // RefeshLevel takes no level number, so the number has to be set before it is called.
  level.SetLevelID(saved, 0);
  // The level row first: a level that cannot be read costs no heart and leaves the
  // player on the main screen.
  level.RefeshLevel([saved, c = &context_](bool loaded) {
    // The controller is looked up again rather than captured, because it may be gone when the row
    // arrives. The context pointer can be captured since the context outlives the controllers.
    MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl();
    if (!loaded) {
      if (main) main->CloseGoalsPanel();
      return;
    }
    // The order decides what a press costs: a level above NoReady opens the goals panel and an
    // empty heart count opens the hearts panel, both before any heart is taken.
    if (saved > NoReady()) {
      UIManager<GoalsViewCtrl>::OpenFrom();
      return;
    }
    if (JUserDataMgr::Instance().GetPowerCount() <= 0) {
      UIManager<HeartViewCtrl>::OpenFrom();
      return;
    }
    // Reached with the row loaded and at least one heart left; the heart is spent before the build
    // logic closes and loading begins.
    c->Hearts().ConsumePower();
    c->Board().ClosBuildLogic();
    c->Flow().ToLoading();
  });
}

// Kept until the map is next opened from ToggleMap; a second win before that replaces the first.
void MainViewCtrl::NoteWin(int32_t level, int32_t stars) {
  wonLevel_ = level;
  wonStars_ = stars;
}

void MainViewCtrl::ToggleMap() {
  // A map whose model is not ready counts as not shown, so the press goes on to the open request
  // below.
  if (LevelViewCtrl* map = UIManager<LevelViewCtrl>::ViewCtrl(); map && map->ModelReady()) {
    MessageSend::Send(LevelViewMes::CloseClick);
    return;
  }
  views::ClickSound();
  // The stars of the last win fly in on the first showing of the map after it.
  UIManager<LevelViewCtrl>::OpenFrom({wonStars_, wonLevel_});
  // Clearing the stars is enough: the level number stays, but the next opening passes zero stars
  // and none fly in.
  wonStars_ = 0;
}

void MainViewCtrl::MapShown(bool shown) {
  MainView* v = _View();
  if (!v) return;
  // Only the home tab has the play, sound and piggy-bank buttons; the piggy bank and
  // the chest bar would stand over the map's right-hand level buttons, the heart and
  // gold bars and the buttons beside them over its top.
  const bool home = v->tabs.chosen() == MainTabs::Home;
  views::SetActive(v->playBtn, !shown && home);
  views::SetActive(v->pigBtn, !shown && home);
  views::SetActive(v->setBtn, !shown && home);
  for (tt::RectTransform* top : {v->heartBar, v->goldBar, v->privacyBtn}) views::SetActive(top, !shown);
  BoxBarViewCtrl* bar = UIManager<BoxBarViewCtrl>::ViewCtrl();
  // The chest bar is touched only while its view is open, so hiding the map cannot bring up a bar
  // that was closed.
  if (bar && bar->View && bar->View->IsOpen()) views::SetActive(bar->View->_ui.get(), !shown);
}

void MainViewCtrl::SoundToggle() {
  views::ClickSound();
  // The returned value is the new state, so the icons follow the switch without reading it again.
  const bool on = views::ToggleSound();
  if (MainView* v = _View()) {
    views::SetActive(v->soundOpen, on);
    views::SetActive(v->soundClose, !on);
  }
}

void MainViewCtrl::ProcessEvent(const MessageBody& msg) {
  // The view may be null here, so the cases that write to it test it first and the methods called
  // from the others do their own test.
  MainView* v = _View();
  switch (msg.msgId) {
    case RefeshMes::RefeshGold:
      if (v) views::SetText(v->goldText, std::to_string(JUserDataMgr::Instance().GetGoldCount()));
      break;
    case RefeshMes::RefeshTime:
      if (v && ModelReady()) views::SetText(v->timeText, tt::BoxString(msg.objs, 0));
      break;
    case RefeshMes::RefeshHeart:
      if (v && ModelReady()) RefreshPower();
      break;
    case MainMes::RealName:
    case MainMes::ShowTips:
    case MainMes::CloseRealName: RealNameEvent(msg); break;
    case MainMes::setPanelClick: SoundToggle(); break;
    case MainMes::PlayGame: PlayGame(); break;
    case LevelViewMes::OpenMap: ToggleMap(); break;
    case MainMes::addHeartClick:
      // The add button goes away while the hearts panel is up; that panel's Close decides from the
      // heart count whether it returns.
      CloseAddHeartBtn();
      UIManager<HeartViewCtrl>::OpenFrom();
      views::ClickSound();
      break;
    case MainMes::ShopClick: ShopTab(); break;
    case MainMes::BuildClick: HomeTab(); break;
    case MainMes::RankClick: RankTab(); break;
    case MainMes::openTips:
      UIManager<TipsViewCtrl>::OpenFrom();
      views::ClickSound();
      break;
    default:
      break;
  }
}

// ================================ hearts panel ================================

void HeartView::InitCommponent() {
  views::LoadViewAtlases();
  panel = FindNode("P_HeartBg");
  mask = Find<tt::Image>("bg");
  goldText = Find<tt::Text>("P_HeartBg/GoldText");
  heartNum = Find<tt::Text>("P_HeartBg/heartImg/heartNum");
  timer = Find<tt::Text>("P_HeartBg/TimeImg/TimeCountDown");
  buyBtn = Find<tt::Button>("P_HeartBg/Btn_Buy");
  BindButton("P_HeartBg/Btn_Close", HeartMes::CloseClick);
  BindButton("P_HeartBg/Btn_Buy", HeartMes::BuyClick);
  BindButton("P_HeartBg/Btn_Get", HeartMes::GetOneClick);
  BindButton("P_HeartBg/Btn_GetEnable", HeartMes::LoadingClick);
}

void HeartView::ShowNoGold() {
  // The buy button stays off while the notice fades in, stands and fades out: 0.5 + 1 + 0.5, two
  // seconds in all.
  if (buyBtn) buyBtn->setInteractable(false);
  if (!goldText) return;
  tt::Tween::Kill(goldText);
  goldText->setAlpha(0);
  tt::Ref<tt::Button> b(buyBtn);
  tt::Sequence seq = tt::Sequence::Create();
  seq.Append(FadeTo(goldText, 1, 0.5f)).AppendInterval(1).Append(FadeTo(goldText, 0, 0.5f));
  // Makes the text the sequence's target, so that the Kill above can find a notice that is still
  // running.
  seq.SetTarget(goldText);
  seq.OnComplete([b] {
    if (b) b->setInteractable(true);
  });
}

std::vector<uint16_t> HeartViewCtrl::msgIds() const {
  using namespace HeartMes;
  return {CloseClick, GetOneClick, LoadingClick, BuyClick, RefeshMes::RefeshTime, RefeshMes::RefeshHeart};
}

void HeartViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  HeartView* v = _View();
  if (!v) return;
  // The board must not react behind the panel; the end of Close gives control back.
  context_.Board().SetControlBuild(false);
  // The panel starts at scale zero and the mask fully clear, because the tweens below run from the
  // current values and would otherwise have little or nothing to show.
  views::SetScale(v->panel, 0);
  if (v->mask) v->mask->setColor({0, 0, 0, 0});
  views::SetAlpha(v->goldText, 0);
  // ShowNoGold may have left the button off in an earlier showing.
  if (v->buyBtn) v->buyBtn->setInteractable(true);
  FadeTo(v->mask, 0.8f, 0.5f);
  ScaleTo(v->panel, 1, 0.3f).SetEase(tt::Ease::OutBack);
  views::SetText(v->heartNum, std::to_string(JUserDataMgr::Instance().GetPowerCount()));
  // An empty time leaves the text as it is until a RefeshTime message brings one.
  if (const std::string& next = context_.Hearts().GetTime(); !next.empty()) views::SetText(v->timer, next);
}

// Sets the main screen's add button from the heart count, starts the closing animation and leaves
// the real closing to its end. Callers change the count first, as BuyClick does, so that the
// button matches it.
void HeartViewCtrl::Close() {
  HeartView* v = _View();
  if (!v) return;
  bool below = JUserDataMgr::Instance().GetPowerCount() < JUserDataMgr::kPowerFull;
  if (auto* main = UIManager<MainViewCtrl>::ViewCtrl()) below ? main->OpenAddHeartBtn() : main->CloseAddHeartBtn();
  FadeTo(v->mask, 0, 0.5f);
  tt::Tween t = ScaleTo(v->panel, 0, 0.3f);
  // Holds the context rather than this controller, which closing the panel may release.
  auto done = [c = &context_] {
    UIManager<HeartViewCtrl>::CloseFrom();
    c->Board().SetControlBuild(true);
    // The true makes the main screen slide its bars in. It is not reopened when the saved level is
    // above NoReady.
    if (JUserDataMgr::Instance().GetLevel() <= NoReady()) UIManager<MainViewCtrl>::OpenFrom({true});
  };
  // With no panel to scale there is no tween to wait for, so the closing runs at once; otherwise
  // the board would never get control back.
  if (t) t.OnComplete(done);
  else done();
}

void HeartViewCtrl::ProcessEvent(const MessageBody& msg) {
  HeartView* v = _View();
  if (!v) return;
  JUserDataMgr& user = JUserDataMgr::Instance();
  switch (msg.msgId) {
    case RefeshMes::RefeshTime:
      if (ModelReady()) views::SetText(v->timer, tt::BoxString(msg.objs, 0));
      break;
    case RefeshMes::RefeshHeart:
      if (ModelReady()) views::SetText(v->heartNum, std::to_string(user.GetPowerCount()));
      break;
    case HeartMes::CloseClick:
      // OneShot takes the single use as it tests it, so a second press during the closing
      // animation stops here.
      if (!v->IsOpen() || !v->OneShot()) return;  // closing already
      views::ClickSound();
      Close();
      break;
    case HeartMes::BuyClick: {
      // Looks at the one shot without taking it, because the purchase can still fail; a player
      // short of gold must be able to try again or close the panel.
      if (!v->IsOpen() || v->oneShotTaken()) return;
      // Comes before UseGold so that a player with full hearts pays nothing.
      if (user.GetPowerCount() >= JUserDataMgr::kPowerFull) return;
      // UseGold both tests and pays: false means too little gold, and past this point the price is
      // spent.
      if (!user.UseGold(kPrice)) {
        views::ClickSound();
        v->ShowNoGold();
        return;
      }
      // Taken now that the gold is gone, which blocks a second purchase and a close press while
      // the panel shrinks.
      v->OneShot();
      // The sum is capped, so a count two below the cap gains two hearts, not five.
      user.SetPowerCount(std::min(user.GetPowerCount() + 5, JUserDataMgr::kPowerFull));
      LogDataTool::LogEvent(CTSEnum::Req_BuyPower, {5});
      views::ReportItemBought("Heart", context_.Level().LevelID());
      if (auto* main = UIManager<MainViewCtrl>::ViewCtrl()) main->RefreshPower();
      views::SetText(v->heartNum, std::to_string(user.GetPowerCount()));
      Close();
      views::PlaySound(views::kPaySound);
      break;
    }
    case HeartMes::GetOneClick:
      views::ClickSound();
      break;
    default:
      break;
  }
}

}  // namespace game
