/*
 * Opens the game's panels through UIManager, moves them along with RunFrames and RunFor, presses
 * their buttons with simulated taps, and checks what came of it. Results are read from the user
 * data singleton, the level object, the recorded calls and reports, the log and the views
 * themselves. The fixtures share an Open helper pattern: trigger the panel, wait until it has
 * settled, then return the view or null, so tests assert on the pointer before they tap. A
 * recurring pattern taps one remembered position several times a few frames apart, to prove that a
 * button acts once while its panel is closing.
 */
#include <gtest/gtest.h>

#include "Frame/store/JPropsDataMgr.h"
#include "Frame/store/JSoundsDataMgr.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/Json.h"
#include "engine/prefs/Prefs.h"
#include "game/entities/MomentEntity.h"
#include "game/rules/SystemDataMgr.h"
#include "game/views/AddBallView.h"
#include "game/views/FailView.h"
#include "game/views/GameRunView.h"
#include "game/views/GoalsLandView.h"
#include "game/views/GoalsView.h"
#include "game/views/GuideView.h"
#include "game/views/LastTenBallView.h"
#include "game/views/LevelCompleteView.h"
#include "game/views/LevelView.h"
#include "game/views/MainView.h"
#include "game/rules/LevelDataMgr.h"
#include "game/views/OneGoalView.h"
#include "game/views/BuyViews.h"
#include "game/views/PanelStubs.h"
#include "game/views/PropView.h"
#include "game/views/QuitView.h"
#include "game/views/TownViews.h"
#include "game/views/WinView.h"
#include "game/views/tests/ViewsFixture.h"
#include "services/publisher/ReportManager.h"
#include "services/publisher/tests/RecordingTavroSDKPlug.h"

namespace game {

namespace views_test {
namespace {

// ---------------- every template ----------------

template <class C>
void Cycle(std::vector<std::string>& notOpened) {
  // A missing controller, a missing view and a view in another state all count as not opened. The
  // type name is collected instead of asserted on, so one bad panel does not stop the checks of
  // the others.
  auto* c = UIManager<C>::ViewCtrl();
  if (!c || !c->View || c->View->m_UIState != ViewBase::UIState::Opened) notOpened.push_back(typeid(C).name());
}

// Opens twenty-one panels together and checks seventeen of them. GoalsLandView, LastTenBallView,
// OneGoalView and LevelCompleteView are left out of the check and of the manual disposal, since
// banners end on their own timelines.
TEST_F(ViewsTest, EveryViewTemplateLoadsOpensClosesAndDisposesWithoutAnErrorLine) {
  state = "None";  // nothing reacts to the game
  UIManager<GameRunViewCtrl>::OpenFrom({false, true});
  UIManager<GoalsLandViewCtrl>::OpenFrom();
  UIManager<GoalsViewCtrl>::OpenFrom();
  UIManager<LastTenBallViewCtrl>::OpenFrom();
  UIManager<OneGoalViewCtrl>::OpenFrom();
  UIManager<AddBallViewCtrl>::OpenFrom();
  UIManager<LevelCompleteViewCtrl>::OpenFrom();
  UIManager<WinViewCtrl>::OpenFrom();
  UIManager<FailViewCtrl>::OpenFrom();
  UIManager<MainViewCtrl>::OpenFrom({false});
  UIManager<HeartViewCtrl>::OpenFrom();
  UIManager<QuitViewCtrl>::OpenFrom();
  UIManager<BoxBarViewCtrl>::OpenFrom({false});
  UIManager<FingerGuideViewCtrl>::OpenFrom();
  UIManager<GuideViewCtrl>::OpenFrom();
  UIManager<PropViewCtrl>::OpenFrom();
  UIManager<BuyItemViewCtrl>::OpenFrom();
  UIManager<BuyPropViewCtrl>::OpenFrom();
  UIManager<LevelViewCtrl>::OpenFrom({0});
  UIManager<BuildViewCtrl>::OpenFrom();
  Utils::Tables::TXTReadMgr<TXTData::TChest>::GetData(std::string(TXTData::TChest::TableKey));
  RunFrames(2);  // the chest table, read before a chest opens
  UIManager<RewardViewCtrl>::OpenFrom();
  RunFrames(5);
  std::vector<std::string> notOpened;
  Cycle<GameRunViewCtrl>(notOpened);
  Cycle<GoalsViewCtrl>(notOpened);
  Cycle<AddBallViewCtrl>(notOpened);
  Cycle<WinViewCtrl>(notOpened);
  Cycle<FailViewCtrl>(notOpened);
  Cycle<MainViewCtrl>(notOpened);
  Cycle<HeartViewCtrl>(notOpened);
  Cycle<QuitViewCtrl>(notOpened);
  Cycle<BoxBarViewCtrl>(notOpened);
  Cycle<FingerGuideViewCtrl>(notOpened);
  Cycle<GuideViewCtrl>(notOpened);
  Cycle<PropViewCtrl>(notOpened);
  Cycle<BuyItemViewCtrl>(notOpened);
  Cycle<BuyPropViewCtrl>(notOpened);
  Cycle<LevelViewCtrl>(notOpened);
  Cycle<BuildViewCtrl>(notOpened);
  Cycle<RewardViewCtrl>(notOpened);
  // The streamed message is evaluated only when the expectation fails, so front() is never called
  // on an empty vector. It names the first panel that did not open; there may be more.
  EXPECT_TRUE(notOpened.empty()) << notOpened.front();
  RunFor(4000);  // banners run their course and close or dispose themselves
  UIManager<GameRunViewCtrl>::CloseFrom();
  UIManager<BoxBarViewCtrl>::CloseFrom();
  // Disposes the same seventeen panels that were checked above. The frames that follow let the
  // teardown run before the error lines are read, so errors raised while disposing are caught as
  // well.
  UIManager<GameRunViewCtrl>::DisposeFrom();
  UIManager<GoalsViewCtrl>::DisposeFrom();
  UIManager<AddBallViewCtrl>::DisposeFrom();
  UIManager<WinViewCtrl>::DisposeFrom();
  UIManager<FailViewCtrl>::DisposeFrom();
  UIManager<MainViewCtrl>::DisposeFrom();
  UIManager<HeartViewCtrl>::DisposeFrom();
  UIManager<QuitViewCtrl>::DisposeFrom();
  UIManager<BoxBarViewCtrl>::DisposeFrom();
  UIManager<FingerGuideViewCtrl>::DisposeFrom();
  UIManager<GuideViewCtrl>::DisposeFrom();
  UIManager<PropViewCtrl>::DisposeFrom();
  UIManager<BuyItemViewCtrl>::DisposeFrom();
  UIManager<BuyPropViewCtrl>::DisposeFrom();
  UIManager<LevelViewCtrl>::DisposeFrom();
  UIManager<BuildViewCtrl>::DisposeFrom();
  UIManager<RewardViewCtrl>::DisposeFrom();
  RunFrames(3);
  auto errors = ErrorLines();
  // Each error line becomes its own failure, so one run lists them all.
  for (auto& e : errors) ADD_FAILURE() << e;
}

// ---------------- quit panel ----------------

class QuitPanelTest : public ViewsTest {
 protected:
  // The HUD has to be up first, because the tests check whether it survives the quit panel. A
  // fatal failure here makes gtest skip the test body, so the bodies can use hud without checking
  // it for null.
  void SetUp() override {
    ViewsTest::SetUp();
    UIManager<GameRunViewCtrl>::OpenFrom({false, true});
    RunFrames(3);
    hud = UIManager<GameRunViewCtrl>::ViewCtrl();
    ASSERT_TRUE(hud && hud->ModelReady());
  }
  // Goes through the ExitClick message instead of opening the panel directly, so the rule that
  // depends on the game state is part of what is tested. Returns null when no controller was
  // created.
  QuitView* Open() {
    MessageSend::Send(GameRunMes::ExitClick);
    RunFor(400);  // the panel has scaled in
    auto* c = UIManager<QuitViewCtrl>::ViewCtrl();
    return c ? c->_View() : nullptr;
  }
  // Stays usable after the HUD has closed: QuitButtons still reads ModelReady() from it once the
  // level is left.
  GameRunViewCtrl* hud = nullptr;
};

// The refused states must come before the running one. A closed quit panel keeps its controller,
// as the end of QuitButtons shows, so after one successful opening the comparison with null would
// no longer prove anything.
TEST_F(QuitPanelTest, OpensOnlyWhileALevelIsRunning) {
  for (const char* s : {"GameWin", "GameOver", "WaitBuy", "LastStep"}) {
    state = s;
    MessageSend::Send(GameRunMes::ExitClick);
    RunFrames(2);
    EXPECT_EQ(UIManager<QuitViewCtrl>::ViewCtrl(), nullptr) << s;
  }
  state = "Running";
  EXPECT_NE(Open(), nullptr);
}

// One row per button of the quit panel: the button's path in the view, the message it must send,
// and what leaving the level must request.
struct QuitCase {
  const char* button;
  uint16_t msg;
  const char* build;  // the Build request at the end, "" for none
};

// Combines the HUD set up by QuitPanelTest with the table of buttons, so each button gets a fresh
// HUD and a fresh panel.
class QuitButtons : public QuitPanelTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitButtons, APressActsOnceAndRepeatsDuringTheClosingAnimationDoNothing) {
  const QuitCase& c = GetParam();
  MessageSpy spy({QuitMes::CloseClick, QuitMes::RetryClick, QuitMes::QuitClick});
  QuitView* v = Open();
  ASSERT_NE(v, nullptr);
  // Taken once, while the panel is at full size. The later taps reuse this point, as a player
  // hammering the same spot would, and do not follow the button as it shrinks.
  tt::Vector2 at = At(v, c.button);
  input.Tap(at);
  RunFrames(2);
  input.Tap(at);  // still on screen, shrinking
  RunFrames(2);
  input.Tap(at);
  RunFor(1000);
  EXPECT_EQ(spy.Count(c.msg), 1);
  // The spy listens to all three button messages, so a total of one also proves that no tap landed
  // on a neighbouring button during the animation.
  EXPECT_EQ(spy.seen.size(), 1u);
  if (*c.build) {
    EXPECT_EQ(Count(c.build), 1);
    EXPECT_EQ(Count("ResetAllEntity"), 1);
    EXPECT_FALSE(hud->ModelReady()) << "the HUD closes when the level is left";
  } else {
    // The close button only dismisses the panel: nothing may be requested from the game, and the
    // HUD must still be there to play on.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(hud->ModelReady());
  }
  EXPECT_FALSE(UIManager<QuitViewCtrl>::ViewCtrl()->ModelReady());
}

// The test names come from the message numbers, so the three messages must differ; gtest does not
// accept duplicate names within a suite.
INSTANTIATE_TEST_SUITE_P(Buttons, QuitButtons,
                         ::testing::Values(QuitCase{"Bg/CloseBtn", QuitMes::CloseClick, ""},
                                           QuitCase{"Bg/RetryBtn", QuitMes::RetryClick, "Build 2 false"},
                                           QuitCase{"Bg/QuitBtn", QuitMes::QuitClick, "Build 0 false"}),
                         [](const auto& i) { return std::to_string(i.param.msg); });

// ---------------- five more balls ----------------

class AddBallTest : public ViewsTest {
 protected:
  // Puts the game in the WaitBuy state before opening, so a test that needs another state has to
  // set it after this call.
  AddBallView* Open() {
    state = "WaitBuy";
    UIManager<AddBallViewCtrl>::OpenFrom();
    RunFor(500);
    auto* c = UIManager<AddBallViewCtrl>::ViewCtrl();
    return c ? c->_View() : nullptr;
  }
};

// The offer costs 150 gold and gives five steps: 400 becomes 250 and m_Step goes from 0 to 5. A
// second payment would leave 100, so the exact amounts catch a repeated press as well as a wrong
// price.
TEST_F(AddBallTest, BuyingPaysOnceEvenWhenPressedAgainWhileThePanelCloses) {
  JUserDataMgr::Instance().Data().Gold = 400;
  level->m_Step = 0;
  AddBallView* v = Open();
  ASSERT_NE(v, nullptr);
  tt::Vector2 buy = At(v, "P_Message/Btn_Buy");
  input.Tap(buy);
  RunFrames(2);
  input.Tap(buy);
  RunFrames(2);
  input.Tap(buy);
  RunFor(800);
  EXPECT_EQ(JUserDataMgr::Instance().GetGoldCount(), 250);
  EXPECT_EQ(level->m_Step, 5);
  EXPECT_EQ(Count("Running"), 1);
  EXPECT_EQ(Records("Req_PropWar"), 1);
  EXPECT_EQ(Count("GameFail"), 0);
  EXPECT_FALSE(UIManager<AddBallViewCtrl>::ViewCtrl()->ModelReady());
}

// The recorder is installed before the panel opens, otherwise the ui_open event would be missed.
// The whole list is compared, so order matters and an extra event fails the test. The opening
// carries mode_level 0, while the purchase carries the level, 7.
TEST_F(AddBallTest, TheOpeningAndThePurchaseAreReportedWithTheLevel) {
  auto* plug = TavroSDK::test::RecordingTavroSDKPlug::Install();
  tt::GameObject::Create("Reports")->AddComponent<TavroSDK::ReportManager>();
  JUserDataMgr::Instance().Data().Gold = 400;
  level->m_LevelID = 7;
  AddBallView* v = Open();
  ASSERT_NE(v, nullptr);
  Tap(v, "P_Message/Btn_Buy");
  std::vector<std::string> sent;
  for (const auto& c : plug->CallsOf("onNewEvent")) sent.push_back(c.args[0] + " " + c.args[1]);
  EXPECT_EQ(sent, (std::vector<std::string>{
      R"(ui_open {"game_name":"","ui_name":"AddBallView","ui_name_last":"","mode_name":"","mode_level":0})",
      R"(item_buy {"game_name":"","item_name":"AddBall","mode_name":"","mode_level":7})"}));
}

TEST_F(AddBallTest, TooLittleGoldRefusesShowsTheNoticeAndKeepsTheOfferOpen) {
  // One below the price of 150, so this tests the edge of the check. Further down, exactly 150
  // must be accepted and leave 0.
  JUserDataMgr::Instance().Data().Gold = 149;
  AddBallView* v = Open();
  ASSERT_NE(v, nullptr);
  Tap(v, "P_Message/Btn_Buy");
  EXPECT_EQ(JUserDataMgr::Instance().GetGoldCount(), 149);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(v->noGold->gameObject()->activeSelf());
  // The button is locked while the notice shows, so the second purchase below has to wait until
  // the notice has run out.
  EXPECT_FALSE(v->buyBtn->interactable());
  RunFor(2200);  // the notice fades in, holds and fades out
  EXPECT_TRUE(v->buyBtn->interactable());
  EXPECT_FALSE(v->noGold->gameObject()->activeSelf());
  // With the gold topped up the same open offer can still be bought.
  JUserDataMgr::Instance().Data().Gold = 150;
  Tap(v, "P_Message/Btn_Buy");
  EXPECT_EQ(JUserDataMgr::Instance().GetGoldCount(), 0);
  EXPECT_EQ(Count("Running"), 1);
}

TEST_F(AddBallTest, ClosingFailsTheLevelOnceAndNotAgainAfterGameOver) {
  AddBallView* v = Open();
  ASSERT_NE(v, nullptr);
  tt::Vector2 close = At(v, "P_Message/Btn_Close");
  tt::Vector2 buy = At(v, "P_Message/Btn_Buy");
  // Enough gold for the purchase, so an unchanged 1000 can only mean that the closing panel
  // ignored the tap, not that the gold was too low.
  JUserDataMgr::Instance().Data().Gold = 1000;
  input.Tap(close);
  RunFrames(2);
  input.Tap(buy);  // closing already: no payment
  RunFor(800);
  EXPECT_EQ(Count("GameFail"), 1);
  EXPECT_EQ(JUserDataMgr::Instance().GetGoldCount(), 1000);
  // Empties the record so that the failure already counted in the first half does not show up in
  // the second.
  calls.clear();
  v = Open();
  // Set after Open(), which itself sets WaitBuy. The panel is then closed in a level that is
  // already over and must not fail it again.
  state = "GameOver";
  Tap(v, "P_Message/Btn_Close");
  RunFor(800);
  EXPECT_EQ(Count("GameFail"), 0);
}

// ---------------- fail and win ----------------

TEST_F(ViewsTest, FailPanelButtonsLeaveOnceForRetryOrTheTown) {
  // Btn_Buy is the retry button on this panel: it asks for Build 2, as RetryBtn does on the quit
  // panel, and Btn_Close asks for Build 0, as QuitBtn does. The second pass reopens the same
  // panel, so the guard against repeated presses must have been reset by then.
  for (auto [button, build] : {std::pair{"P_Message/Btn_Buy", "Build 2 false"}, std::pair{"P_Message/Btn_Close", "Build 0 false"}}) {
    calls.clear();
    UIManager<FailViewCtrl>::OpenFrom();
    RunFor(500);
    ViewBase* v = UIManager<FailViewCtrl>::ViewCtrl()->View.get();
    tt::Vector2 at = At(v, button);
    input.Tap(at);
    RunFrames(2);
    input.Tap(at);
    RunFor(800);
    EXPECT_EQ(Count(build), 1) << button;
    // The Build request must be the sole call, so a second request of another kind would fail here
    // too.
    EXPECT_EQ(calls.size(), 1u) << button;
  }
}

TEST_F(ViewsTest, TheOpeningBannerVeilsTheBoardWithoutHidingIt) {
  // The atlases are loaded before the banner opens because the test reads the alpha of the veil's
  // sprite and needs that sprite to be present.
  views::PreloadViewAtlases();
  state = "Loading";
  UIManager<GoalsLandViewCtrl>::OpenFrom();
  RunFrames(2);
  auto* v = UIManager<GoalsLandViewCtrl>::ViewCtrl()->ViewAs<GoalsLandView>();
  ASSERT_TRUE(v && v->blur);
  RunFor(1500);  // the hold
  EXPECT_NEAR(v->blur->color().a, 1, 1e-3) << "the veil's own timeline";
  ASSERT_NE(v->blur->sprite(), nullptr);
  // What the player sees is the product of two alphas: the image colour, driven to 1 by the
  // timeline, and the sprite's own. With the first at 1, the sprite's alpha has to supply the
  // translucency, between 0.3 and 0.7.
  const float seen = v->blur->color().a * v->blur->sprite()->color.a;
  EXPECT_LT(seen, 0.7f) << "the board shows through";
  EXPECT_GT(seen, 0.3f) << "and is veiled";
}

TEST_F(ViewsTest, LevelCompleteShowsTheStarsWonAndTakesThePlayBannersDown) {
  level->m_ThreeStarGrade = 1000;
  level->m_Score = 700;  // two stars: 0.6 of the grade reached, 1.0 not
  // These two banners and the combo banner below are opened first and confirmed, so that their
  // absence after LevelComplete opens is known to be its doing.
  UIManager<OneGoalViewCtrl>::OpenFrom();
  UIManager<LastTenBallViewCtrl>::OpenFrom();
  RunFrames(3);
  ASSERT_TRUE(UIManager<OneGoalViewCtrl>::ViewCtrl()->View->IsOpen());
  MomentEntityMgr::CreateMomentEntity(15001, 3, {});  // a combo banner up
  ASSERT_EQ(MomentEntityMgr::Instance().m_MomentEntity.size(), 1u);

  UIManager<LevelCompleteViewCtrl>::OpenFrom();
  RunFrames(3);
  EXPECT_FALSE(UIManager<OneGoalViewCtrl>::ViewCtrl()->View->IsOpen());
  EXPECT_FALSE(UIManager<LastTenBallViewCtrl>::ViewCtrl()->View->IsOpen());
  EXPECT_TRUE(MomentEntityMgr::Instance().m_MomentEntity.empty());
  auto* v = UIManager<LevelCompleteViewCtrl>::ViewCtrl()->ViewAs<LevelCompleteView>();
  ASSERT_NE(v, nullptr);
  // Reads the sprite names anew on each call, so the same lambda serves before and after the score
  // changes. A null star yields "missing" and shows up in the comparison instead of crashing.
  auto names = [v] {
    std::vector<std::string> out;
    for (tt::Image* s : v->stars) out.push_back(s ? s->spriteName() : "missing");
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"star_lit", "star_lit", "star_gray"}));
  level->m_Score = 1000;  // the last merges reach three stars while it shows
  // The panel is not reopened here: the third star must light up on the panel that is already
  // showing.
  RunFor(100);
  EXPECT_EQ(names(), (std::vector<std::string>{"star_lit", "star_lit", "star_lit"}));
}

// One heart comes back, from 2 to 3, when the panel appears and not when Continue is pressed.
// Continue then asks for Build 3, which differs from the requests for retrying and quitting, and a
// second tap must not repeat it.
TEST_F(ViewsTest, WinPanelGivesAHeartBackAndContinuesToTheTownOnce) {
  JUserDataMgr::Instance().Data().Power = 2;
  UIManager<WinViewCtrl>::OpenFrom();
  RunFor(1700);  // dimmer 1 s, then the panel scales in
  EXPECT_EQ(JUserDataMgr::Instance().GetPowerCount(), 3);
  // Stored at once with the piggy bank's coins: a game ended now keeps them.
  const tt::Json saved = tt::Json::parse(tt::Prefs::GetString(JUserDataMgr::kPath, "{}"));
  // These values come from the text stored in Prefs, not from the manager's memory, and are read
  // before Continue is pressed. The reward therefore has to be saved by the panel opening alone.
  EXPECT_EQ(saved["Power"], 3);
  EXPECT_EQ(saved["PiggyBankNum"], 100);
  ViewBase* v = UIManager<WinViewCtrl>::ViewCtrl()->View.get();
  tt::Vector2 at = At(v, "Bg/ContinueBtn");
  input.Tap(at);
  RunFrames(2);
  input.Tap(at);
  RunFor(800);
  EXPECT_EQ(Count("Build 3 false"), 1);
  EXPECT_EQ(Count("ResetAllEntity"), 1);
}

// ---------------- level goals ----------------

class GoalsTest : public ViewsTest {
 protected:
  // Sets up two goals and puts the recorder between the panel and the real prepare logic. Level 9
  // is overwritten by no test here; the target list is replaced by the slot test.
  void SetUp() override {
    ViewsTest::SetUp();
    level->m_LevelID = 9;
    level->m_EliminateTarget = {{16002, 5}, {16003, 2}};
    prepare.Ready();
    context.preparePanel = &recorder;
  }
  // The prepare logic, and what the panel took, gave back and shopped for.
  struct Recorder : IPreparePanel {
    explicit Recorder(GoalsTest& t) : test(t) {}
    void Ready() override { test.prepare.Ready(); }
    // Records an item only after the real logic has accepted it, so a refused item never appears
    // in taken.
    bool AddPrePareBall(ItemType type, int32_t n) override {
      if (!test.prepare.AddPrePareBall(type, n)) return false;
      test.taken.push_back(static_cast<int32_t>(type));
      return true;
    }
    // Records the call before forwarding it, whatever the result, so returned counts attempts and
    // would expose an item given back twice.
    bool SubPrePareBall(ItemType type) override {
      test.returned.push_back(static_cast<int32_t>(type));
      return test.prepare.SubPrePareBall(type);
    }
    void SetPrePareType(ItemType type) override {
      test.shopFor = static_cast<int32_t>(type);
      test.prepare.SetPrePareType(type);
    }
    ItemType PrePareType() const override { return test.prepare.PrePareType(); }
    GoalsTest& test;
  };
  // Built while the fixture itself is still under construction. That works because the constructor
  // stores the reference and does not touch the members declared after it.
  Recorder recorder{*this};
  GoalsView* Open() {
    UIManager<GoalsViewCtrl>::OpenFrom();
    RunFor(500);
    auto* c = UIManager<GoalsViewCtrl>::ViewCtrl();
    return c ? c->_View() : nullptr;
  }
  std::vector<int32_t> taken, returned;
  int32_t shopFor = 0;
};

// The panel opens at 3 hearts and the count rises to 4 behind it. A panel that wrote back the
// number it saw on opening would undo the gain and leave 3.
TEST_F(GoalsTest, ClosingWithoutPlayingKeepsAHeartRegeneratedMeanwhile) {
  JUserDataMgr& user = JUserDataMgr::Instance();
  user.Data().Power = 3;
  GoalsView* v = Open();
  ASSERT_NE(v, nullptr);
  user.SetPowerCount(4);  // a heart regenerated while the panel was open
  Tap(v, "Panel/p_Goals/btn_close");
  RunFor(500);
  EXPECT_EQ(user.GetPowerCount(), 4);
  EXPECT_EQ(UIManager<GoalsViewCtrl>::ViewCtrl(), nullptr) << "the panel is disposed";
}

// Slot 0 holds item 11002, which the user has, and slot 1 holds 11001, which the user lacks. The
// first tap takes an item; the second takes nothing, logs the shortage and opens the shop for
// exactly that item.
TEST_F(GoalsTest, TakenItemsGoBackOnCloseAndAMissingOneOpensItsShop) {
  JUserDataMgr& user = JUserDataMgr::Instance();
  user.AddProp(11002, 1);  // one rocket, no dynamite
  GoalsView* v = Open();
  ASSERT_NE(v, nullptr);
  Tap(v, "Panel/p_Goals/User_ItemLand/Use_Item0");
  EXPECT_EQ(taken, (std::vector<int32_t>{11002}));
  EXPECT_TRUE(v->items[0].ok->gameObject()->activeSelf());
  Tap(v, "Panel/p_Goals/User_ItemLand/Use_Item1");
  EXPECT_EQ(shopFor, 11001);
  EXPECT_TRUE(log.Contains("炸药特殊球不足"));
  EXPECT_TRUE(UIManager<GoalsViewCtrl>::ViewCtrl()->Click2) << "the dynamite stays untaken";
  RunFor(500);
  auto* shop = UIManager<BuyItemViewCtrl>::ViewCtrl();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->m_ItemID, 11001);
  // The goals panel stays open beneath the shop, so v is still used after the shop is gone.
  Tap(shop->_View(), "P_Message/Btn_Close");
  RunFor(600);
  EXPECT_EQ(UIManager<BuyItemViewCtrl>::ViewCtrl(), nullptr) << "closed, the shop is disposed";
  tt::Vector2 close = At(v, "Panel/p_Goals/btn_close");
  input.Tap(close);
  RunFrames(2);
  input.Tap(close);
  RunFor(500);
  // Two taps on close, yet a single return. The count ends at 1, where it started, so the item is
  // neither lost nor duplicated.
  EXPECT_EQ(returned, (std::vector<int32_t>{11002}));
  EXPECT_EQ(user.GetPropCount(11002), 1);
}

TEST_F(GoalsTest, PlayWithoutHeartsClosesThePanelAndOpensTheHeartsPanel) {
  JUserDataMgr::Instance().Data().Power = 0;
  GoalsView* v = Open();
  ASSERT_NE(v, nullptr);
  Tap(v, "Panel/p_Goals/btn_play");
  RunFor(500);
  EXPECT_EQ(Count("Loading"), 0);
  ASSERT_NE(UIManager<HeartViewCtrl>::ViewCtrl(), nullptr);
  EXPECT_EQ(UIManager<GoalsViewCtrl>::ViewCtrl(), nullptr);
}

// The second tap comes two frames after the first. Spending per tap would leave 1 heart instead of
// 2 and would start loading twice.
TEST_F(GoalsTest, PlayUsesOneHeartAndStartsLoadingOnce) {
  JUserDataMgr::Instance().Data().Power = 3;
  GoalsView* v = Open();
  tt::Vector2 play = At(v, "Panel/p_Goals/btn_play");
  input.Tap(play);
  RunFrames(2);
  input.Tap(play);
  RunFrames(3);
  EXPECT_EQ(JUserDataMgr::Instance().GetPowerCount(), 2);
  EXPECT_EQ(Count("Loading"), 1);
}

// The row is centred for any of the three counts: a single slot sits at 0, two at -120 and 120,
// three at -220, 0 and 220. With two targets, for example, slots 0 and 1 are shown and slot 2 must
// be inactive.
TEST_F(GoalsTest, TargetSlotsSitByTheNumberOfTargets) {
  struct Case {
    IntPairs targets;
    std::vector<float> xs;  // slot x for the shown slots
  };
  const Case cases[] = {{{{16002, 5}}, {0}}, {{{16002, 5}, {16003, 2}}, {-120, 120}},
                        {{{16002, 5}, {16003, 2}, {16001, 1}}, {-220, 0, 220}}};
  for (const Case& c : cases) {
    level->m_EliminateTarget = c.targets;
    GoalsView* v = Open();
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 3; ++i) {
      bool shown = i < static_cast<int>(c.xs.size());
      EXPECT_EQ(v->slots.icon[i]->gameObject()->activeSelf(), shown) << c.targets.size() << " slot " << i;
      if (shown) {
        EXPECT_NEAR(v->slots.icon[i]->anchoredPosition().x, c.xs[i], 0.01) << c.targets.size();
      }
    }
    // Disposing forces the next Open() to build the panel from the new target list; the two frames
    // let the disposal finish first.
    UIManager<GoalsViewCtrl>::DisposeFrom();
    RunFrames(2);
  }
}

// ---------------- main screen ----------------

using MainPlayTest = MainScreenViewsTest;

// Both switches start on, and the three presses take them off, on and off again. The music switch
// is compared with the earlier audio value, which works because the two must stay equal
// throughout. The last part checks the display on whichever screen was pressed.
TEST_F(MainPlayTest, TheMainScreenAndTheHudSwitchOneSoundTogether) {
  UIManager<GameRunViewCtrl>::OpenFrom({false, true});
  RunFrames(3);
  GameRunView* hud = UIManager<GameRunViewCtrl>::ViewCtrl()->_View();
  ASSERT_NE(hud, nullptr);
  JSoundsDataMgr& sounds = JSoundsDataMgr::Instance();
  sounds.SetAudioSwitch(true);
  sounds.SetMusicSwitch(true);
  // Off from the main screen, on from the HUD, off from the HUD: one switch.
  for (uint16_t press : {uint16_t(MainMes::setPanelClick), uint16_t(GameRunMes::SoundClick),
                         uint16_t(GameRunMes::SoundClick)}) {
    SCOPED_TRACE(press);
    const bool was = sounds.GetAudioSwitch();
    MessageSend::Send(press);
    RunFrames(1);
    EXPECT_EQ(sounds.GetAudioSwitch(), !was);
    EXPECT_EQ(sounds.GetMusicSwitch(), !was);
    if (press == MainMes::setPanelClick)
      EXPECT_EQ(v->soundOpen->gameObject()->activeSelf(), !was) << "the pressed switch shows it";
    else
      EXPECT_EQ(hud->soundclicked, !was) << "the pressed switch shows it";
  }
}

// Level 3 is the highest level tested that starts straight from the main screen; level 4, tested
// further down, goes through the goals panel. Two taps must cost one heart, 5 to 4.
TEST_F(MainPlayTest, UpToNoReadyPlayUsesAHeartAndLoadsOnceHoweverOftenPressed) {
  JUserDataMgr::Instance().Data().Level = 3;
  JUserDataMgr::Instance().Data().Power = 5;
  tt::Vector2 play = At(v, "P_MainBottom/btn_Build/Button");
  input.Tap(play);
  RunFrames(2);
  input.Tap(play);
  RunFrames(3);
  EXPECT_EQ(JUserDataMgr::Instance().GetPowerCount(), 4);
  EXPECT_EQ(Count("Loading"), 1);
  EXPECT_EQ(Count("ClosBuildLogic"), 1);
  EXPECT_EQ(level->m_LevelID, 3);
}

TEST_F(MainPlayTest, UpToNoReadyWithoutHeartsOpensTheHeartsPanelInstead) {
  JUserDataMgr::Instance().Data().Level = 2;
  JUserDataMgr::Instance().Data().Power = 0;
  Tap(v, "P_MainBottom/btn_Build/Button");
  EXPECT_EQ(Count("Loading"), 0);
  ASSERT_NE(UIManager<HeartViewCtrl>::ViewCtrl(), nullptr);
  // Waits for the hearts panel to finish opening, so that its close button is at its final place
  // when it is tapped.
  RunFor(500);
  // Closing the hearts panel brings the main screen back.
  Tap(UIManager<HeartViewCtrl>::ViewCtrl()->View.get(), "P_HeartBg/Btn_Close");
  RunFor(1000);
  EXPECT_FALSE(UIManager<HeartViewCtrl>::ViewCtrl()->ModelReady());
  EXPECT_TRUE(UIManager<MainViewCtrl>::ViewCtrl()->ModelReady());
  EXPECT_NEAR(v->heartBar->anchoredPosition().y, v->heartHome.y, 0.5) << "the bands came back";
}

// Covers the whole round trip: the bands leave, the goals panel opens without costing a heart,
// closing it brings the bands back, and play can be pressed again.
TEST_F(MainPlayTest, AboveNoReadyPlayLoadsTheLevelRowThenOpensTheGoalsPanel) {
  JUserDataMgr::Instance().Data().Level = 4;
  JUserDataMgr::Instance().Data().Power = 5;
  Tap(v, "P_MainBottom/btn_Build/Button");
  RunFor(500);
  EXPECT_EQ(Count("Loading"), 0);
  EXPECT_EQ(JUserDataMgr::Instance().GetPowerCount(), 5) << "the goals panel's play spends the heart";
  auto* goals = UIManager<GoalsViewCtrl>::ViewCtrl();
  ASSERT_NE(goals, nullptr);
  EXPECT_TRUE(goals->ModelReady());
  EXPECT_GT(v->heartBar->anchoredPosition().y, 1000) << "the bands slid out";
  // Closing the goals panel brings the bands back and play works again.
  Tap(goals->View.get(), "Panel/p_Goals/btn_close");
  RunFor(800);
  EXPECT_NEAR(v->heartBar->anchoredPosition().y, v->heartHome.y, 0.5);
  Tap(v, "P_MainBottom/btn_Build/Button");
  RunFor(500);
  EXPECT_NE(UIManager<GoalsViewCtrl>::ViewCtrl(), nullptr);
}

TEST_F(MainPlayTest, ASavedLevelWithoutARowCostsNoHeartAndPlayWorksAgain) {
  // 0 sits below NoReady (play starts the level itself), 999 above it (the goals
  // panel would); neither has a row in the level table.
  for (int32_t saved : {0, 999}) {
    SCOPED_TRACE(saved);
    calls.clear();
    JUserDataMgr::Instance().Data().Level = saved;
    JUserDataMgr::Instance().Data().Power = 5;
    Tap(v, "P_MainBottom/btn_Build/Button");
    RunFor(500);
    EXPECT_EQ(JUserDataMgr::Instance().GetPowerCount(), 5);
    EXPECT_EQ(Count("Loading"), 0);
    EXPECT_EQ(Count("ClosBuildLogic"), 0);
    EXPECT_EQ(UIManager<GoalsViewCtrl>::ViewCtrl(), nullptr);
    // The log is not emptied between rounds, but the message contains the level number, so the
    // line for 0 cannot satisfy the check for 999.
    EXPECT_TRUE(log.Contains("has no row for level " + std::to_string(saved), tt::LogLevel::Error));
    EXPECT_FALSE(v->oneShotTaken()) << "the play button works again";
    EXPECT_NEAR(v->heartBar->anchoredPosition().y, v->heartHome.y, 0.5) << "the bands came back";
  }
}

TEST_F(MainPlayTest, PastTheLastLevelTheScreenSaysAllIsDoneAndPlayStartsNothing) {
  auto row = std::make_shared<TXTData::TLevels>();
  row->level = 1;
  // Replaces the whole table with a single row, so level 2 lies just past the end.
  LevelDataMgr::Instance().m_TLevels = {row};
  JUserDataMgr::Instance().Data().Level = 2;
  JUserDataMgr::Instance().Data().Power = 5;
  // Called directly because the saved level changed after the screen was opened and the title has
  // to be worked out again.
  UIManager<MainViewCtrl>::ViewCtrl()->OpenSuccess();
  EXPECT_EQ(v->levelText->text(), "全部通关");
  // The second press proves that the first one released the button, although it started nothing.
  for (int press = 0; press < 2; ++press) {
    calls.clear();
    Tap(v, "P_MainBottom/btn_Build/Button");
    RunFor(500);
    EXPECT_EQ(JUserDataMgr::Instance().GetPowerCount(), 5);
    EXPECT_EQ(Count("Loading"), 0);
    EXPECT_EQ(UIManager<GoalsViewCtrl>::ViewCtrl(), nullptr);
    EXPECT_FALSE(v->oneShotTaken()) << "press " << press;
    EXPECT_NEAR(v->heartBar->anchoredPosition().y, v->heartHome.y, 0.5) << "the bands stay home";
  }
  JUserDataMgr::Instance().Data().Level = 1;  // a level with a row keeps its title
  UIManager<MainViewCtrl>::ViewCtrl()->OpenSuccess();
  EXPECT_EQ(v->levelText->text(), "关卡 1");
  // Being past the last level is a normal end and logs no error, unlike the missing rows in the
  // test above.
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

TEST_F(MainPlayTest, EveryBandIsHomeWhenTheScreenReopensWithoutSlidingIn) {
  // A level left through the quit panel: the bands went out for play, and the
  // town opens the screen again with DoComeBack false.
  UIManager<MainViewCtrl>::ViewCtrl()->OpenGoalsPanel();
  RunFor(400);
  // Confirms that the bands really left the screen; otherwise finding them home at the end would
  // prove nothing.
  ASSERT_GT(v->privacyBtn->anchoredPosition().y, 1000);
  UIManager<MainViewCtrl>::CloseFrom();
  UIManager<MainViewCtrl>::OpenFrom({false});
  RunFrames(3);
  const std::pair<tt::RectTransform*, tt::Vector2> bands[] = {
      {v->heartBar, v->heartHome}, {v->goldBar, v->goldHome}, {v->privacyBtn, v->privacyHome},
      {v->setBtn, v->setHome}, {v->pigBtn, v->pigHome}};
  for (auto [rt, home] : bands) {
    // Compared exactly, without the tolerance used after a slide: with DoComeBack false the bands
    // must be put in place, not be on their way.
    EXPECT_EQ(rt->anchoredPosition(), home) << rt->gameObject()->name();
    EXPECT_TRUE(rt->gameObject()->activeInHierarchy()) << rt->gameObject()->name();
  }
}

// Hearts cost 100 gold: 99 is refused with nothing changed, and 250 drops to 150. The purchase
// fills the hearts from 1 to 5. A second payment would leave 50, so the exact amount also proves
// that the repeated tap did nothing.
TEST_F(MainPlayTest, HeartsShowFullAtFiveAndBuyingThemNeedsGold) {
  JUserDataMgr& user = JUserDataMgr::Instance();
  user.Data().Power = 5;
  UIManager<MainViewCtrl>::ViewCtrl()->RefreshPower();
  EXPECT_EQ(v->timeText->text(), "已满");
  EXPECT_FALSE(v->heartAdd->gameObject()->activeSelf());
  user.Data().Power = 1;
  user.Data().Gold = 99;
  UIManager<HeartViewCtrl>::OpenFrom();
  RunFor(500);
  ViewBase* h = UIManager<HeartViewCtrl>::ViewCtrl()->View.get();
  Tap(h, "P_HeartBg/Btn_Buy");
  EXPECT_EQ(user.GetPowerCount(), 1);
  EXPECT_EQ(user.GetGoldCount(), 99);
  user.Data().Gold = 250;
  RunFor(2200);  // the no-gold notice ends and the button works again
  tt::Vector2 buy = At(h, "P_HeartBg/Btn_Buy");
  input.Tap(buy);
  RunFrames(2);
  input.Tap(buy);
  RunFor(600);
  EXPECT_EQ(user.GetPowerCount(), 5);
  EXPECT_EQ(user.GetGoldCount(), 150);
  EXPECT_EQ(Records("Req_BuyPower"), 1);
}

}  // namespace
}  // namespace views_test

}  // namespace game
