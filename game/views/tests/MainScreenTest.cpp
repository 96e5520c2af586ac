// The main screen's tabs, the shop page, the piggy bank and its video, the tip
// toasts and the quit confirmation, through the touches a player makes.
#include <gtest/gtest.h>

#include "Frame/store/JUserDataMgr.h"
#include "engine/app/Engine.h"
#include "engine/core/Settings.h"
#include "engine/prefs/Prefs.h"
#include "game/views/ADSMgr.h"
#include "game/views/BuyGoldView.h"
#include "game/views/LevelView.h"
#include "game/views/MainView.h"
#include "game/views/QuitAppView.h"
#include "game/views/TownViews.h"
#include "game/views/ReminderView.h"
#include "game/views/ShopView.h"
#include "game/views/TipsView.h"
#include "game/views/VideoView.h"
#include "game/views/tests/ScriptedAds.h"
#include "game/views/tests/ViewsFixture.h"

namespace game {

namespace views_test {
namespace {

// Works on `v`, the main view, and looks at it as a player would: nodes are tapped by path, time
// is run on, and then visibility and state are read. Pages and panels are found through their
// controllers in UIManager, which can be missing while a page is closed, so the helpers below
// accept null.
class MainScreenTest : public MainScreenViewsTest {
 protected:
  // A node counts as shown only when its parents are active too, so hiding a whole page hides
  // everything in it. A missing node counts as hidden.
  static bool Shown(tt::Transform* t) { return t && t->gameObject()->activeInHierarchy(); }
  static bool Shown(tt::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  template <class C>
  static bool IsOpen() {
    // A controller can exist before its view has arrived or after it was closed, so all three
    // conditions are needed.
    auto* c = UIManager<C>::ViewCtrl();
    return c && c->View && c->View->IsOpen();
  }
  // The text of the notice on screen, or empty when there is none, which lets a test compare
  // without checking for null first.
  std::string Reminder() const {
    auto* r = UIManager<ReminderViewCtrl>::ViewCtrl();
    return r ? r->shownText() : "";
  }
};

// ---------------- tabs ----------------

TEST_F(MainScreenTest, TabsSwitchTheirPagesAndRiseAndFallAsTheyAreChosen) {
  const MainTabs& tabs = v->tabs;
  // Compares the resting values at the end of the animation, with small tolerances because tweens
  // end on floats; the marker of the chosen tab must be visible as well.
  auto raised = [&](MainTabs::Tab t) {
    const MainTabs::Parts& p = tabs.parts(t);
    return std::abs(p.icon->anchoredPosition().y - MainTabs::dirUp) < 0.5f &&
           std::abs(p.icon->localScale().x - MainTabs::scaleBig) < 0.01f &&
           std::abs(p.label->anchoredPosition().y - MainTabs::dirUp2) < 0.5f && Shown(p.choose);
  };
  // The counterpart of `raised`. Each label goes back to its own home height, kept per tab, while
  // the icons share one resting height.
  auto lowered = [&](MainTabs::Tab t) {
    const MainTabs::Parts& p = tabs.parts(t);
    return std::abs(p.icon->anchoredPosition().y - MainTabs::iconDown) < 0.5f &&
           std::abs(p.icon->localScale().x - 1) < 0.01f &&
           std::abs(p.label->anchoredPosition().y - p.labelHome) < 0.5f && !Shown(p.choose);
  };
  EXPECT_FALSE(tabs.parts(MainTabs::Home).button->interactable()) << "home is chosen when built";
  // Shop, rank, home and the shop again: every switch works.
  Tap(v, "P_MainBottom/btn_Shop");
  // Gives the tab animation and the page time to finish before the resting positions are compared.
  RunFor(400);
  EXPECT_TRUE(IsOpen<ShopViewCtrl>());
  EXPECT_TRUE(raised(MainTabs::Shop));
  EXPECT_FALSE(Shown(v->playBtn));
  EXPECT_FALSE(Shown(v->setBtn));
  EXPECT_FALSE(Shown(v->pigBtn));
  EXPECT_FALSE(v->goldAdd->interactable());
  // The chosen tab cannot be pressed again; leaving it makes its button usable, which the second
  // visit to the shop below relies on.
  EXPECT_FALSE(tabs.parts(MainTabs::Shop).button->interactable());

  Tap(v, "P_MainBottom/btn_Rank");
  RunFor(400);
  EXPECT_FALSE(IsOpen<ShopViewCtrl>());
  EXPECT_TRUE(Shown(v->rankPanel));
  EXPECT_TRUE(raised(MainTabs::Rank));
  EXPECT_TRUE(lowered(MainTabs::Shop));
  // The flag has to drop when the shop is left by another tab.
  EXPECT_FALSE(tabs.shopClick);
  EXPECT_TRUE(v->goldAdd->interactable());

  Tap(v, "P_MainBottom/btn_Build");
  RunFor(400);
  EXPECT_FALSE(Shown(v->rankPanel));
  EXPECT_TRUE(lowered(MainTabs::Rank));
  EXPECT_TRUE(Shown(v->playBtn));
  EXPECT_TRUE(Shown(v->setBtn));
  EXPECT_TRUE(Shown(v->pigBtn));
  EXPECT_TRUE(Shown(tabs.parts(MainTabs::Home).choose));

  // The shop is visited a second time because a switch that works once could still leave state
  // behind that blocks the next one.
  Tap(v, "P_MainBottom/btn_Shop");
  RunFor(400);
  EXPECT_TRUE(IsOpen<ShopViewCtrl>());
  EXPECT_TRUE(raised(MainTabs::Shop));
  EXPECT_FALSE(Shown(tabs.parts(MainTabs::Home).choose));
}

TEST_F(MainScreenTest, TheShopAndRankPagesTakeTheLevelMapAwayAndHomeBringsItsButtonBack) {
  for (const char* tab : {"P_MainBottom/btn_Shop", "P_MainBottom/btn_Rank"}) {
    SCOPED_TRACE(tab);
    // Sent anew in each pass, as the tab tapped in the pass before has closed the map.
    MessageSend::Send(LevelViewMes::OpenMap);
    RunFor(1500);
    ASSERT_TRUE(IsOpen<LevelViewCtrl>());
    Tap(v, tab);
    RunFor(1500);
    // The map is not merely covered by the page: its controller has to have let go of its model.
    EXPECT_FALSE(UIManager<LevelViewCtrl>::ViewCtrl()->ModelReady());
    EXPECT_FALSE(Shown(v->FindNode("Btn_Map")));
    EXPECT_FALSE(Shown(v->playBtn)) << "the map closing does not bring play back on this page";
    EXPECT_FALSE(Shown(v->pigBtn));
    // Home must bring back both the map button and the play button, whichever page took the map
    // away.
    Tap(v, "P_MainBottom/btn_Build");
    RunFor(400);
    EXPECT_TRUE(Shown(v->FindNode("Btn_Map")));
    EXPECT_TRUE(Shown(v->playBtn));
  }
}

TEST_F(MainScreenTest, ThePiggyBankAndTheChestBarStepAsideWhileTheMapIsUp) {
  UIManager<BoxBarViewCtrl>::OpenFrom({false});
  RunFor(400);
  BoxBarViewCtrl* bar = UIManager<BoxBarViewCtrl>::ViewCtrl();
  ASSERT_TRUE(bar && bar->View && bar->View->IsOpen());
  // OpenMap is a toggle: the first pass opens the map and the second, with the same message,
  // closes it. What steps aside must follow in both directions.
  for (bool up : {true, false}) {
    SCOPED_TRACE(up ? "map up" : "map closed");
    MessageSend::Send(LevelViewMes::OpenMap);
    RunFor(1500);
    EXPECT_EQ(IsOpen<LevelViewCtrl>(), up);
    EXPECT_EQ(Shown(v->pigBtn), !up);
    EXPECT_EQ(Shown(bar->View->_ui.get()), !up);
  }
}

// The top of the screen belongs to the map while it is up: the heart and gold bars
// and the buttons beside them stand over no level button of the map, whichever
// way it is scrolled; closed, they are back, and the other tabs keep them.
TEST_F(MainScreenTest, TheTopBarsStepAsideWhileTheMapIsUpAndStayOnTheOtherTabs) {
  const std::pair<const char*, tt::RectTransform*> top[] = {
      {"hearts", v->heartBar}, {"gold", v->goldBar}, {"sound", v->setBtn}, {"privacy", v->privacyBtn}};
  // Left, bottom, right and top in world space, taken from two opposite corners, so that
  // rectangles under different parents can be compared.
  auto rectOf = [](tt::RectTransform* rt) {
    tt::Vector3 c[4];
    rt->GetWorldCorners(c);
    return std::array<float, 4>{c[0].x, c[0].y, c[2].x, c[2].y};
  };
  // The comparisons are strict, so rectangles that only share an edge do not overlap: one ending
  // at x 10 and one starting at x 10 give false.
  auto overlap = [](const std::array<float, 4>& a, const std::array<float, 4>& b) {
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
  };
  MessageSend::Send(LevelViewMes::OpenMap);
  RunFor(1500);
  LevelViewCtrl* map = UIManager<LevelViewCtrl>::ViewCtrl();
  ASSERT_TRUE(map && map->View && map->View->IsOpen());
  std::vector<tt::Button*> levels;
  map->View->_ui->gameObject()->GetComponentsInChildren(levels);
  // Without this the loop below could pass by finding no buttons at all.
  ASSERT_GT(levels.size(), 5u);
  for (auto [name, rt] : top) {
    SCOPED_TRACE(name);
    ASSERT_NE(rt, nullptr);
    // A hidden bar covers nothing. The overlap check therefore matters for a bar that is still
    // visible, and the loop after it asks for all four to be hidden.
    if (!Shown(rt)) continue;
    for (tt::Button* b : levels) {
      auto* br = dynamic_cast<tt::RectTransform*>(b->transform());
      if (br && Shown(b)) {
        EXPECT_FALSE(overlap(rectOf(rt), rectOf(br))) << b->gameObject()->name();
      }
    }
  }
  for (auto [name, rt] : top) EXPECT_FALSE(Shown(rt)) << name << " while the map is up";

  MessageSend::Send(LevelViewMes::OpenMap);  // closes it
  RunFor(1500);
  ASSERT_FALSE(IsOpen<LevelViewCtrl>());
  for (auto [name, rt] : top) EXPECT_TRUE(Shown(rt)) << name << " back with the map closed";
  // Being active is not enough: the bar also has to be back at its home height and not left where
  // it moved out to.
  EXPECT_NEAR(v->heartBar->anchoredPosition().y, v->heartHome.y, 0.5f);
  // The shop tab, with the map up before it: the bars are there, the sound button
  // is not (the shop has none).
  MessageSend::Send(LevelViewMes::OpenMap);
  RunFor(1500);
  // The shop is chosen while the map is still up, so closing the map and showing the page happen
  // together; the bars must end up shown although the map had hidden them.
  MessageSend::Send(MainMes::ShopClick);
  RunFor(1500);
  EXPECT_FALSE(IsOpen<LevelViewCtrl>());
  EXPECT_TRUE(Shown(v->heartBar));
  EXPECT_TRUE(Shown(v->goldBar));
  EXPECT_TRUE(Shown(v->privacyBtn));
  EXPECT_FALSE(Shown(v->setBtn));
  EXPECT_FALSE(Shown(v->pigBtn));
}

TEST_F(MainScreenTest, TheGoldBarOpensTheShopTab) {
  // The gold bar leads to the same tab as the shop button, so the tab state has to change too and
  // not just the page.
  Tap(v, "Bar_Gold/g_Sum");
  RunFor(400);
  EXPECT_TRUE(IsOpen<ShopViewCtrl>());
  EXPECT_EQ(v->tabs.chosen(), MainTabs::Shop);
}

// ---------------- the shop page ----------------

TEST(ShopContentTest, PairsParseWithoutThrowingAndBadEntriesAreSkipped) {
  // The first valid pair becomes the head and later ones become items. A malformed entry costs one
  // error: in the "junk" row these are junk, 13000_x, _4, 13000 and 13001_2_7, five in all. A
  // repeated id costs a warning and the first count stays, also when it repeats the head. An id
  // too large for 32 bits is an error, so the next pair becomes the head.
  struct Case {
    const char* text;
    bool hasHead;
    int32_t head, headCount;
    std::vector<std::pair<int32_t, int32_t>> items;
    int errors, warnings;
  } cases[] = {
      {"", false, 0, 0, {}, 0, 0},
      {" ; ;;", false, 0, 0, {}, 0, 0},
      {"20001_500", true, 20001, 500, {}, 0, 0},
      {"20001_500;13000_3; 13001_2 ;", true, 20001, 500, {{13000, 3}, {13001, 2}}, 0, 0},
      {"junk;20001_500;13000_x;_4;13000;13001_2_7;13002_1", true, 20001, 500, {{13002, 1}}, 5, 0},
      {"20001_500;13000_3;13000_9;20001_1", true, 20001, 500, {{13000, 3}}, 0, 2},
      {"20001_500;13000_-3", true, 20001, 500, {}, 1, 0},
      {"99999999999_1;13000_1", true, 13000, 1, {}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new capture for each case, so the counts of errors and warnings do not add up over the
    // table.
    tt::LogCapture log;
    ShopContent got;
    ASSERT_NO_THROW(got = ParseShopContent(c.text, 7));
    EXPECT_EQ(got.hasHead, c.hasHead);
    EXPECT_EQ(got.headId, c.head);
    EXPECT_EQ(got.headCount, c.headCount);
    EXPECT_EQ(got.items, c.items);
    EXPECT_EQ(log.Count(tt::LogLevel::Error), c.errors);
    EXPECT_EQ(log.Count(tt::LogLevel::Warning), c.warnings);
  }
}

TEST_F(MainScreenTest, TheShopListsEveryRowOfTheTableInItsLayout) {
  MessageSend::Send(MainMes::ShopClick);
  RunFor(500);
  ShopView* shop = UIManager<ShopViewCtrl>::ViewCtrl()->_View();
  ASSERT_NE(shop, nullptr);
  ASSERT_EQ(shop->m_Active, ShopView::Shown);
  auto rows = Utils::Tables::TXTReadMgr<TXTData::TShop>::Cached("Tables/Shop");
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(shop->m_ShopLists.size(), rows->rows.size());
  // Starts just above zero, so the first pack may sit at y 0; from then on each must be strictly
  // lower than the one before.
  float lastY = 1;
  for (size_t i = 0; i < rows->rows.size(); ++i) {
    const ShopList& list = *shop->m_ShopLists[i];
    SCOPED_TRACE(list.m_Shop->ID);
    // Compares pointers: the list shows the cached row itself, in the order of the table.
    EXPECT_EQ(list.m_Shop, rows->rows[i]) << "table order";
    ASSERT_NE(list.Rect(), nullptr);
    EXPECT_EQ(list.Rect()->gameObject()->name(), GiftLayoutName(list.m_GiftType));
    EXPECT_EQ(list.Rect()->parent(), shop->giftParentRoot);
    EXPECT_LT(list.Rect()->anchoredPosition().y, lastY) << "top down";
    lastY = list.Rect()->anchoredPosition().y;
    // Type 3 has neither a coin label nor item tiles, so the checks below do not apply to it.
    if (list.m_GiftType == 3) {
      EXPECT_TRUE(list.m_ShopItems.empty());
      continue;
    }
    EXPECT_EQ(list.m_Coin->text(), std::to_string(list.m_Count));
    // Tiles are built from two items up: three items give three tiles, a single one gives none.
    EXPECT_EQ(list.m_ShopItems.size(), list.m_Items.size() >= 2 ? list.m_Items.size() : 0);
    for (const auto& item : list.m_ShopItems) {
      ASSERT_NE(item->m_TShopIcon, nullptr) << item->m_ID;
      EXPECT_EQ(item->ItemIcon->spriteName(), item->m_TShopIcon->IconName);
      EXPECT_EQ(item->ItemCount->text(), "x" + std::to_string(item->m_Value));
    }
  }
  EXPECT_FALSE(Shown(shop->closeShopBtn)) << "the tabs lead away; no close button";
  EXPECT_EQ(ErrorLines().size(), 0u);
  // Leaving the page for the town and disposing it releases every pack.
  Tap(v, "P_MainBottom/btn_Build");
  // Disposing goes further than leaving the tab: after two frames the controller itself is gone
  // from UIManager.
  UIManager<ShopViewCtrl>::DisposeFrom();
  RunFrames(2);
  EXPECT_EQ(UIManager<ShopViewCtrl>::ViewCtrl(), nullptr);
}

TEST_F(MainScreenTest, ABadShopRowIsSkippedAndTheRestOfThePageShows) {
  using Utils::Tables::TXTReadMgr;
  // Replaces the cached rows before the shop is opened, so the page is built from these four. Row
  // 1 mixes a malformed entry and a repeated id into good ones, row 2 has a type without a layout,
  // row 3 has a single item and row 4 has no content.
  TXTReadMgr<TXTData::TShop>::Instance().Cache("Tables/Shop").Datas = Utils::Tables::ReadTextAssset<TXTData::TShop>(
      "ID|Name|Type|Content|Price\n"
      "1|A|0|20001_100;13000_2;oops;13000_9;13001_1|6\n"
      "2|B|7|20001_100;13000_2;13001_1|6\n"
      "3|C|0|20001_100;13002_4|6\n"
      "4|D|3||0\n",
      "Tables/Shop");
  MessageSend::Send(MainMes::ShopClick);
  RunFor(500);
  ShopView* shop = UIManager<ShopViewCtrl>::ViewCtrl()->_View();
  ASSERT_EQ(shop->m_Active, ShopView::Shown) << "a row without a layout does not hold the page back";
  // The row without a layout keeps its place in the list with a null Rect, so indexes still match
  // the table.
  ASSERT_EQ(shop->m_ShopLists.size(), 4u);
  const ShopList& a = *shop->m_ShopLists[0];
  // "oops" is dropped and the second 13000 is ignored, which leaves 13000 with count 2 and 13001
  // with count 1.
  EXPECT_EQ(a.m_Items, (std::vector<std::pair<int32_t, int32_t>>{{13000, 2}, {13001, 1}}));
  EXPECT_EQ(a.m_ShopItems.size(), 2u);
  EXPECT_EQ(shop->m_ShopLists[1]->Rect(), nullptr) << "type 7 has no layout";
  EXPECT_TRUE(shop->m_ShopLists[2]->m_ShopItems.empty()) << "one item makes no tiles";
  EXPECT_TRUE(log.Contains("\"oops\" is not an id_count pair", tt::LogLevel::Error));
  EXPECT_TRUE(log.Contains("no layout for pack type 7", tt::LogLevel::Error));
}

// ---------------- the piggy bank ----------------

class PiggyBankTest : public MainScreenTest {
 protected:
  // ADSMgr takes ownership of the scripted ads, so the plain pointer is taken before the move and
  // is used afterwards to steer and count them. The mediation has to be in place before InitSDK.
  void SetUp() override {
    MainScreenTest::SetUp();
    auto scripted = std::make_unique<test::ScriptedAds>();
    ads = scripted.get();
    ADSMgr::Instance().SetMediation(std::move(scripted));
    ADSMgr::Instance().InitSDK();
  }
  // Writes the balance first and then opens the bank by its button, so the panel is built with
  // that amount. Returns null when no controller appeared.
  ViewBase* OpenBank(int32_t banked) {
    JUserDataMgr::Instance().Data().PiggyBankNum = banked;
    Tap(v, "Btn_Tips/Button");
    RunFor(600);
    auto* tips = UIManager<TipsViewCtrl>::ViewCtrl();
    return tips ? tips->View.get() : nullptr;
  }
  // The line the scripted ads record for showing a video; tests count it to see how many were
  // started.
  std::string Video() const { return "Show rewarded " + ADSMgr::Instance().rewardedPlacement(); }
  test::ScriptedAds* ads = nullptr;
};

TEST_F(PiggyBankTest, TheBankedGoldIsPaidOnceWhenTheVideoIsWatched) {
  // The answers an ad can give, replayed in the order of each case. Payment hangs on Earned coming
  // while the video is still open: a second Earned adds nothing, and one that follows Closed is
  // too late.
  enum Step { Earned, Closed, Failed };
  struct Case {
    const char* name;
    std::vector<Step> answers;
    bool paid;
  } cases[] = {
      {"earned then closed", {Earned, Closed}, true},
      {"earned twice", {Earned, Earned, Closed}, true},
      {"closed without earned", {Closed}, false},
      {"failed", {Failed}, false},
      {"closed, then a late earned", {Closed, Earned}, false},
  };
  JUserDataMgr& user = JUserDataMgr::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for every case, since a paid one leaves 750 behind.
    user.Data().Gold = 50;
    ViewBase* bank = OpenBank(700);
    ASSERT_NE(bank, nullptr);
    // The ad record grows over all cases, so the checks compare with the count from before the
    // tap.
    const int shows = ads->Count(Video());
    Tap(bank, "P_Message/Btn_Buy");
    EXPECT_EQ(ads->Count(Video()), shows + 1);
    EXPECT_EQ(ADSMgr::Instance().m_VideoReward, VideoReward::PigGold);
    // A second tap while the video is up must neither start another one nor pay.
    Tap(bank, "P_Message/Btn_Buy");
    EXPECT_EQ(ads->Count(Video()), shows + 1) << "one video at a time";
    EXPECT_EQ(user.GetGoldCount(), 50) << "nothing before the video says so";
    for (Step s : c.answers) s == Earned ? ads->Earned() : s == Closed ? ads->Closed() : ads->Failed();
    RunFrames(2);
    // Paid means 50 + 700 = 750 and an empty bank; otherwise both amounts stay as they were.
    EXPECT_EQ(user.GetGoldCount(), c.paid ? 750 : 50);
    EXPECT_EQ(user.GetPiggyBankNum(), c.paid ? 0 : 700);
    // However the video ended, the pending reward is cleared, so a later answer finds nothing to
    // pay.
    EXPECT_EQ(ADSMgr::Instance().m_VideoReward, VideoReward::None);
    if (c.paid) {
      // Written at once, the gold with the emptied bank.
      const std::string saved = tt::Prefs::GetString(JUserDataMgr::kPath);
      // Both values are looked for in the same saved text: gold stored without the emptied bank
      // would let the same savings be paid again.
      EXPECT_NE(saved.find("\"PiggyBankNum\":0"), std::string::npos) << saved;
      EXPECT_NE(saved.find("\"Gold\":750"), std::string::npos) << saved;
      EXPECT_EQ(UIManager<TipsViewCtrl>::ViewCtrl()->_View()->amount->text(), "0");
    }
    Tap(bank, "P_Message/Btn_Close");
    RunFor(600);
    EXPECT_FALSE(IsOpen<TipsViewCtrl>());
  }
  // One record for each of the five cases; the refused second taps add none.
  EXPECT_EQ(Records("Req_StoreBuy"), 5);
}

TEST_F(PiggyBankTest, AVideoNotReadySaysSoAndAsksForOneAndAnEmptyBankShowsNone) {
  ads->videoReady = false;
  ViewBase* bank = OpenBank(300);
  ASSERT_NE(bank, nullptr);
  // Counted before the tap, because loads may already have been asked for when the ads were set
  // up.
  const int loads = ads->Count("Load rewarded " + ADSMgr::Instance().rewardedPlacement());
  Tap(bank, "P_Message/Btn_Buy");
  EXPECT_EQ(Reminder(), ADSMgr::kLoadingText);
  EXPECT_EQ(ads->Count("Load rewarded " + ADSMgr::Instance().rewardedPlacement()), loads + 1);
  EXPECT_EQ(ads->Count(Video()), 0);
  ads->Earned();  // no video is showing: nothing is owed
  EXPECT_EQ(JUserDataMgr::Instance().GetPiggyBankNum(), 300);
  RunFor(1100);
  EXPECT_EQ(UIManager<ReminderViewCtrl>::ViewCtrl(), nullptr) << "the notice goes by itself";
  // An empty bank: the notice, and no video.
  JUserDataMgr::Instance().Data().PiggyBankNum = 0;
  // The video is made ready again, so the empty bank is the one reason left for not showing it.
  ads->videoReady = true;
  Tap(bank, "P_Message/Btn_Buy");
  EXPECT_EQ(Reminder(), TipsViewCtrl::kNoGoldText);
  EXPECT_EQ(ads->Count(Video()), 0);
}

TEST_F(PiggyBankTest, AFullBankReadsFull) {
  // 1000 is the first full amount, so the cases stand on both sides of that limit.
  struct Case {
    int32_t banked;
    const char* title;
    const char* button;
    bool pigFull;
  } cases[] = {{999, "存钱罐", "收集", false}, {1000, "满额奖励!", "充满", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.banked);
    ViewBase* bank = OpenBank(c.banked);
    ASSERT_NE(bank, nullptr);
    auto* tips = UIManager<TipsViewCtrl>::ViewCtrl()->_View();
    EXPECT_EQ(tips->title->text(), c.title);
    EXPECT_EQ(tips->amount->text(), std::to_string(c.banked));
    EXPECT_EQ(tips->pig->GetBool("PigFull"), c.pigFull);
    // The balance was written straight into the data, so the main screen is told to refresh its
    // label before it is read.
    UIManager<MainViewCtrl>::ViewCtrl()->RefreshPiggyBankState();
    EXPECT_EQ(v->pigText->text(), c.button);
    Tap(bank, "P_Message/Btn_Close");
    RunFor(600);
  }
}

// The desktop stand-in: a player sees the ad, waits out its countdown and closes it.
TEST_F(MainScreenTest, TheDesktopAdIsAPanelThatPaysWhenClosedAfterItsCountdown) {
  // The ad takes one second to load and counts down for two; the waits of 1100 and 2000 ms below
  // follow from these.
  ADSMgr::Instance().SetMediation(std::make_unique<TavroSDK::DesktopAdMediation>(
      TavroSDK::DesktopAdMediation::Timing{1, 2}, &views::AdStandInPanel()));
  ADSMgr::Instance().InitSDK();
  JUserDataMgr& user = JUserDataMgr::Instance();
  user.Data().Gold = 0;
  user.Data().PiggyBankNum = 400;
  ADSMgr::Instance().WatchVideo("Pig", VideoReward::PigGold, 400);
  EXPECT_EQ(Reminder(), ADSMgr::kLoadingText) << "still loading";
  RunFor(1100);
  // Asked again because the first request only showed the loading notice and is not kept until the
  // video is ready.
  ADSMgr::Instance().WatchVideo("Pig", VideoReward::PigGold, 400);
  RunFrames(3);
  auto* ad = UIManager<VideoViewCtrl>::ViewCtrl();
  ASSERT_TRUE(ad && ad->ModelReady());
  VideoView* panel = ad->_View();
  EXPECT_FALSE(Shown(panel->closeBtn)) << "the countdown runs first";
  // The close button is hidden, so the message is sent directly: even then a close during the
  // countdown must not pay.
  MessageSend::Send(VideoMes::CloseClick);
  RunFrames(1);
  EXPECT_EQ(user.GetGoldCount(), 0);
  RunFor(2000);
  ASSERT_TRUE(Shown(panel->closeBtn));
  Tap(panel, "Panel/Btn_Close");
  EXPECT_EQ(user.GetGoldCount(), 400);
  EXPECT_EQ(user.GetPiggyBankNum(), 0);
  EXPECT_FALSE(IsOpen<VideoViewCtrl>());
  // The panel is closed by now, and a stray second close message must not pay the 400 again.
  MessageSend::Send(VideoMes::CloseClick);
  RunFrames(2);
  EXPECT_EQ(user.GetGoldCount(), 400) << "closing once pays once";
}

TEST(AdSdkTest, DebugLoggingIsOnOnlyWhenAskedForAndTheKeyIsNeverLogged) {
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    tt::LogCapture log;
    tt::Settings::Set("ads.debug", debug ? "true" : "false");
    tt::Settings::Set("ads.appKey", "0123456789abcdef0123456789abcdef");
    auto desktop = std::make_unique<TavroSDK::DesktopAdMediation>(TavroSDK::DesktopAdMediation::Timing{}, nullptr);
    // Taken before the move, as the manager owns the mediation from then on. The manager is a
    // local one, so the shared instance is not touched.
    TavroSDK::DesktopAdMediation* seen = desktop.get();
    ADSMgr mgr;
    mgr.SetMediation(std::move(desktop));
    mgr.InitSDK();
    EXPECT_EQ(seen->debugLog(), debug);
    // Looks for the first half of the key, so a shortened key in the log would be found as well.
    EXPECT_FALSE(log.Contains("0123456789abcdef"));
    // Settings are global and would otherwise carry over into the next pass and later tests.
    tt::Settings::Clear();
  }
}

TEST_F(MainScreenTest, TheGoldPanelsButtonOnlyClosesIt) {
  UIManager<BuyGoldViewCtrl>::OpenFrom();
  RunFrames(3);
  // Read before the tap, so the check holds for any starting balance.
  const int32_t gold = JUserDataMgr::Instance().GetGoldCount();
  tt::Vector2 buy = At(UIManager<BuyGoldViewCtrl>::ViewCtrl()->View.get(), "P_Message/Btn_Buy");
  input.Tap(buy);
  RunFrames(3);
  EXPECT_FALSE(IsOpen<BuyGoldViewCtrl>());
  EXPECT_EQ(JUserDataMgr::Instance().GetGoldCount(), gold);
}

// ---------------- toasts, privacy, quitting ----------------

TEST_F(MainScreenTest, TipsPostedTogetherRiseTogetherAndGoBackToThePool) {
  tt::Transform* parent = v->FindNode("TipsParent");
  // The text of the template toast, which the newest tip takes over; an older tip that is still
  // showing continues on a copy.
  auto* newest = v->Find<tt::Text>("TipsParent/TipsBg/Text");
  views::ShowTip("one");
  views::ShowTip("two");
  RunFrames(1);
  EXPECT_EQ(v->toasts.showing(), 2);
  EXPECT_EQ(newest->text(), "two") << "the newest tip is the template toast";
  RunFor(500);
  EXPECT_EQ(v->toasts.showing(), 2);
  // Both toasts are children of the same parent, so their heights can be compared directly; above
  // 100 means they have really moved.
  const float y0 = dynamic_cast<tt::RectTransform*>(parent->GetChild(0))->anchoredPosition().y;
  const float y1 = dynamic_cast<tt::RectTransform*>(parent->GetChild(1))->anchoredPosition().y;
  EXPECT_NEAR(y0, y1, 1) << "they rise together";
  EXPECT_GT(y0, 100);
  // 1200 ms after they were posted, both toasts have ended and are free for reuse.
  RunFor(700);
  EXPECT_EQ(v->toasts.showing(), 0);
  views::ShowTip("three");
  views::ShowTip("four");
  RunFrames(1);
  EXPECT_EQ(v->toasts.showing(), 2);
  EXPECT_EQ(parent->childCount(), 2) << "the template and one copy, reused";
}

TEST_F(MainScreenTest, ThePrivacyPanelOpensAndCloses) {
  // Opened and closed by its own buttons, with no waiting in between: the panel follows the tap
  // directly.
  Tap(v, "Btn_Xieyi");
  EXPECT_TRUE(Shown(v->privatePanel));
  Tap(v, "PrivateUI/Panel/btnPrivateClose");
  EXPECT_FALSE(Shown(v->privatePanel));
}

TEST_F(MainScreenTest, TheBackKeyAsksBeforeQuittingAndQuittingSavesFirst) {
  // The key is held for one frame so that the press is noticed, then released, so that the next
  // call counts as a new press.
  auto back = [this] {
    tt::Input::KeyDown(tt::KeyCode::Escape);
    RunFrames(1);
    tt::Input::KeyUp(tt::KeyCode::Escape);
    RunFor(300);
  };
  back();
  ASSERT_TRUE(IsOpen<QuitAppViewCtrl>());
  Tap(UIManager<QuitAppViewCtrl>::ViewCtrl()->View.get(), "bg/Btn_no");
  // Refusing removes the controller altogether, so the next press can ask afresh.
  EXPECT_EQ(UIManager<QuitAppViewCtrl>::ViewCtrl(), nullptr);
  back();
  back();  // a second press while it asks means no
  EXPECT_EQ(UIManager<QuitAppViewCtrl>::ViewCtrl(), nullptr);
  EXPECT_FALSE(tt::Engine::Get().quitRequested());
  back();
  // Gold is changed while the question is open, so the saved text has to hold this new balance
  // once quitting is confirmed.
  JUserDataMgr::Instance().AddGoldCount(321);
  const int32_t gold = JUserDataMgr::Instance().GetGoldCount();
  Tap(UIManager<QuitAppViewCtrl>::ViewCtrl()->View.get(), "bg/Btn_yes");
  // Quitting is a request to the engine that the test can read, so the process goes on and the
  // saved data can be checked.
  EXPECT_TRUE(tt::Engine::Get().quitRequested());
  const std::string saved = tt::Prefs::GetString(JUserDataMgr::kPath);
  EXPECT_NE(saved.find("\"Gold\":" + std::to_string(gold)), std::string::npos) << saved;
}

}  // namespace
}  // namespace views_test

}  // namespace game
