// The star chest: which table row an opening uses, awards read leniently, an
// opening that takes its 20 stars once however often the chest is pressed, and a
// save that holds an opening whole or not at all.
#include "Frame/messages/MessageCtrl.h"
#include "Frame/store/JPropsDataMgr.h"
#include "Frame/store/SaveAll.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/Json.h"
#include "engine/prefs/Prefs.h"
#include "game/views/ChestRewards.h"
#include "game/views/MainView.h"
#include "game/views/TownViews.h"
#include "game/views/tests/ViewsFixture.h"

namespace game {

namespace views_test {
namespace {

TEST(ChestRows, TheFirstFourOpeningsAreScriptedThenRandom) {
  const std::pair<int32_t, int32_t> cases[] = {{4, 5}, {3, 6}, {2, 7}, {1, 8}, {0, 3}, {-2, 3}};
  for (auto [rewardNum, row] : cases) EXPECT_EQ(chest::RowFor(rewardNum, 3), row) << rewardNum;
}

TEST(ChestAwards, GoodPairsAreKeptEmptyAndMalformedPartsSkipped) {
  tt::LogCapture log;
  struct Case {
    const char* award;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    int errors;
  };
  const Case cases[] = {
      {"20001_50;13000_1", {{20001, 50}, {13000, 1}}, 0},
      {"13000_2;", {{13000, 2}}, 0},
      {";;13001_1;;", {{13001, 1}}, 0},
      {"", {}, 0},
      {"13000;x_1;13002_2;13003_;_4;13001_0;1_2_3", {{13002, 2}}, 6},
  };
  for (const Case& c : cases) {
    const int before = log.Count(tt::LogLevel::Error);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const chest::Award& a : chest::Parse(c.award)) got.emplace_back(a.id, a.count);
    EXPECT_EQ(got, c.pairs) << c.award;
    EXPECT_EQ(log.Count(tt::LogLevel::Error) - before, c.errors) << c.award;
  }
  EXPECT_EQ(chest::Find(99999), nullptr);
  EXPECT_FALSE(chest::Credit({99999, 1}));
}

TEST_F(ViewsTest, AFullChestOpensOnceForTwentyStarsAndGivesItsRow) {
  JUserDataMgr& user = JUserDataMgr::Instance();
  user.SetTreasureCount(25);
  const int32_t gold = user.GetGoldCount();
  JPropsDataMgr::Instance().AddProp(BoxBarViewCtrl::kGuideBoxFull);  // the guide was seen
  Utils::Tables::TXTReadMgr<TXTData::TChest>::GetData(std::string(TXTData::TChest::TableKey));
  UIManager<MainViewCtrl>::OpenFrom({false});
  UIManager<BoxBarViewCtrl>::OpenFrom({false});
  RunFor(500);
  BoxBarViewCtrl* bar = UIManager<BoxBarViewCtrl>::ViewCtrl();
  ASSERT_TRUE(bar && bar->ModelReady());
  ASSERT_TRUE(bar->_View()->boxButton->interactable());
  // Two presses of the chest and one of its bar before the panel is up, and more after.
  MessageSend::Send(BoxBarMes::BoxClick);
  MessageSend::Send(BoxBarMes::BoxClick);
  RunFor(300);
  MessageSend::Send(BoxBarMes::BoxClick);
  RunFor(300);
  RewardViewCtrl* reward = UIManager<RewardViewCtrl>::ViewCtrl();
  ASSERT_TRUE(reward && reward->ModelReady());
  EXPECT_EQ(reward->randomNum, 5) << "a new player's first chest";
  // The reward flight will start where the two rewards stand, apart.
  MainView* main = UIManager<MainViewCtrl>::ViewCtrl()->_View();
  EXPECT_GT(tt::Vector3::Distance(main->FindNode("gift0")->position(), main->FindNode("gift1")->position()), 1.0f);

  MessageSend::Send(RewardMes::openClick);
  MessageSend::Send(RewardMes::openClick);
  RunFor(3000);
  EXPECT_EQ(user.GetTreasureCount(), 5) << "20 stars, once";
  EXPECT_EQ(user.GetGoldCount(), gold + 100);
  EXPECT_EQ(user.GetPropCount(13000), 2);
  EXPECT_TRUE(reward->_View()->get->gameObject()->activeSelf());
  MessageSend::Send(RewardMes::getClick);
  RunFor(2000);  // the gift flight
  EXPECT_EQ(UIManager<RewardViewCtrl>::ViewCtrl(), nullptr) << "disposed";
  EXPECT_EQ(user.GetRewardNum(), 3);
  EXPECT_EQ(user.GetTreasureCount(), 5);
  EXPECT_EQ(user.GetGoldCount(), gold + 100) << "one row's gold, once";
  EXPECT_EQ(stand.placementsOffered, 1) << "the flight ends in the building offer";
  for (auto& e : ErrorLines()) ADD_FAILURE() << e;
}

// The game can end (a kill, a pause the system never resumes) at any moment of an
// opening: what is stored then must hold the stars, the rewards and the reward
// counter of the same moment, so a relaunch neither repeats the chest's row nor
// loses the stars of a chest left shut.
TEST_F(ViewsTest, TheSaveHoldsAChestOpeningWholeOrNotAtAll) {
  JUserDataMgr& user = JUserDataMgr::Instance();
  user.SetTreasureCount(25);
  user.WriteData();
  const int32_t gold = user.GetGoldCount();
  JPropsDataMgr::Instance().AddProp(BoxBarViewCtrl::kGuideBoxFull);
  Utils::Tables::TXTReadMgr<TXTData::TChest>::GetData(std::string(TXTData::TChest::TableKey));
  UIManager<MainViewCtrl>::OpenFrom({false});
  UIManager<BoxBarViewCtrl>::OpenFrom({false});
  RunFor(500);
  auto stored = [] { return tt::Json::parse(tt::Prefs::GetString(JUserDataMgr::kPath, "{}")); };
  auto hammers = [](const tt::Json& saved) {
    for (const tt::Json& p : saved["Props"])
      if (p["ID"] == 13000) return p["Count"].get<int>();
    return 0;
  };
  MessageSend::Send(BoxBarMes::BoxClick);
  RunFor(500);
  ASSERT_TRUE(UIManager<RewardViewCtrl>::ViewCtrl() && UIManager<RewardViewCtrl>::ViewCtrl()->ModelReady());
  // Paused with the chest still shut: the stars are not spent yet.
  SaveAll::OnPause();
  tt::Json saved = stored();
  EXPECT_EQ(saved["Treasure"], 25);
  EXPECT_EQ(saved["RewardNum"], 4);
  EXPECT_EQ(saved["Gold"], gold);

  // Opened, and the game ends before the get button: all of it is stored.
  MessageSend::Send(RewardMes::openClick);
  RunFor(100);
  saved = stored();
  EXPECT_EQ(saved["Treasure"], 5);
  EXPECT_EQ(saved["Gold"], gold + 100);
  EXPECT_EQ(hammers(saved), 2);
  EXPECT_EQ(saved["RewardNum"], 3) << "the next chest takes the next row";

  RunFor(3000);
  MessageSend::Send(RewardMes::getClick);
  RunFor(2000);
  SaveAll::OnPause();
  saved = stored();
  EXPECT_EQ(saved["RewardNum"], 3) << "counted once";
  EXPECT_EQ(saved["Treasure"], 5);
  EXPECT_EQ(saved["Gold"], gold + 100);
  for (auto& e : ErrorLines()) ADD_FAILURE() << e;
}

TEST_F(ViewsTest, AWinsStarsFlyIntoTheBarThenTheBuildingIsOfferedEvenIfATabCutsThemShort) {
  JUserDataMgr::Instance().SetTreasureCount(7);
  context.panelLevel = &stand;
  stand.stars = 3;
  UIManager<MainViewCtrl>::OpenFrom({false});
  UIManager<BoxBarViewCtrl>::OpenFrom({true});
  RunFor(100);
  BoxBarViewCtrl* bar = UIManager<BoxBarViewCtrl>::ViewCtrl();
  ASSERT_TRUE(bar && bar->ModelReady());
  EXPECT_TRUE(bar->starPlay);
  EXPECT_FALSE(UIManager<MainViewCtrl>::ViewCtrl()->_View()->playBtn->interactable()) << "play waits for the building";
  // The three stars leave 250 ms apart.
  std::vector<int> shownAt;
  for (int t = 0; t < 1000; t += 25) {
    for (int i = 0; i < 3; ++i)
      if (static_cast<int>(shownAt.size()) == i && bar->_View()->stars[i]->gameObject()->activeSelf())
        shownAt.push_back(t);
    RunFrames(1);
  }
  ASSERT_EQ(shownAt.size(), 3u);
  EXPECT_NEAR(shownAt[1] - shownAt[0], 250, 30);
  EXPECT_NEAR(shownAt[2] - shownAt[1], 250, 30);
  EXPECT_EQ(stand.placementsOffered, 0);
  // A tab closes the bar mid-flight and home opens it again: the offer still comes.
  UIManager<BoxBarViewCtrl>::CloseFrom();
  RunFor(200);
  UIManager<BoxBarViewCtrl>::OpenFrom({false});
  RunFor(1000);
  EXPECT_EQ(stand.placementsOffered, 1);
  EXPECT_EQ(bar->_View()->progress->text(), "7/20");
  // Disposed while the chest slides away: its tweens end with it, quietly.
  UIManager<BoxBarViewCtrl>::DisposeFrom();
  RunFor(1000);
  for (auto& e : ErrorLines()) ADD_FAILURE() << e;
}

}  // namespace
}  // namespace views_test

}  // namespace game
