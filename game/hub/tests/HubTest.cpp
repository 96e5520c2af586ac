/*
 * Checks the hub's parts through their public state: the two camera modes, the props picked before
 * a level, the tree's button positions read from table rows, the accessors before the hub is
 * built, and the bonus that spends the left steps after a win. PrepareLogic and EnergyLogic are
 * built inside their tests, while the other parts are reached through Instance(). The bonus works
 * on a StandInContext through a LevelContext, so the test can watch the step count fall.
 */
#include <gtest/gtest.h>

#include "Frame/store/JUserDataMgr.h"
#include "Frame/tables/TXTReadMgr.h"
#include "game/context/tests/StandInContext.h"
#include "game/hub/CameraLogic.h"
#include "game/hub/EnergyLogic.h"
#include "game/hub/GameLogic.h"
#include "game/hub/PrepareLogic.h"
#include "game/hub/TreeLevelPosMgr.h"
#include "game/hub/tests/HubFixture.h"
#include "game/rules/SystemDataMgr.h"

namespace game {

TEST_F(HubTest, DefaultCameraIsThePerspectiveBoardCamera) {
  CameraLogic& cam = CameraLogic::Instance();
  // Starts from the wrong mode, so the check below proves that DefaultCamera switches it back.
  CommonRoot::MainCamera->orthographic = true;
  cam.DefaultCamera();
  tt::Camera* c = CommonRoot::MainCamera.get();
  EXPECT_FALSE(c->orthographic);
  EXPECT_FLOAT_EQ(c->fieldOfView, 42);
  EXPECT_FLOAT_EQ(CommonRoot::Effect3DCamera->fieldOfView, 42);
  EXPECT_FLOAT_EQ(c->nearClipPlane, 0.3f);
  EXPECT_FLOAT_EQ(c->transform()->localPosition().z, -30);
  EXPECT_FLOAT_EQ(cam.m_CameraZ(), -30);
}

TEST_F(HubTest, TownCameraZoomAndPanStayInTheirLimits) {
  CameraLogic& cam = CameraLogic::Instance();
  cam.OldSize = 10;
  struct Case {
    float dis, size;
  };
  // With OldSize at 10, the distances 5 and -1 land on the ends of the range, 40 and 10, and 1
  // gives 20 between them.
  for (Case c : {Case{5, 40}, Case{-1, 10}, Case{1, 20}}) {
    cam.ScaleCamera(c.dis);
    EXPECT_FLOAT_EQ(CommonRoot::MainCamera->orthographicSize, c.size) << c.dis;
  }
  cam.m_OldLocalPos = {0, 20, 0};
  // Equal x and y drags cancel out on the x axis, so the camera moves along z alone.
  cam.CameraMove({1, 1});
  tt::Vector3 p = CommonRoot::MainCamera->transform()->localPosition();
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.z, -1.701807f, 1e-5);
  // The start position is renewed before each move, so that 100 large moves add up and press
  // against the limits.
  for (int i = 0; i < 100; ++i) {
    cam.SetOldLocalPos();
    cam.CameraMove({-300, 200});
  }
  p = CommonRoot::MainCamera->transform()->localPosition();
  EXPECT_GE(p.x, -400);
  EXPECT_LE(p.x, 400);
  EXPECT_GE(p.z, -400);
  EXPECT_LE(p.z, 400);
}

TEST_F(HubTest, PrepareTakesFromTheStockAndGivesBackOnlyWhatWasTaken) {
  PrepareLogic prepare;
  prepare.Ready();
  ASSERT_EQ(prepare.PrepareBall.size(), 4u);
  EXPECT_EQ(prepare.PrepareBall[0].first, ItemType::Rocket);
  EXPECT_FALSE(prepare.AddPrePareBall(ItemType::Rocket, 1));  // nothing in stock
  EXPECT_EQ(prepare.PrepareBall[0].second, 0);
  // Giving back from an empty slot must not mint a prop.
  EXPECT_FALSE(prepare.SubPrePareBall(ItemType::Rocket));
  EXPECT_EQ(JUserDataMgr::Instance().GetPropCount(static_cast<int32_t>(ItemType::Rocket)), 0);

  JUserDataMgr::Instance().AddProp(static_cast<int32_t>(ItemType::Star), 2);
  EXPECT_TRUE(prepare.AddPrePareBall(ItemType::Star, 1));
  EXPECT_TRUE(prepare.AddPrePareBall(ItemType::Step, 3) == false);  // no step item in stock
  EXPECT_EQ(prepare.m_CacheStep(), 0);
  // This overload writes out the id of the prepared prop and puts nothing back in stock: of two
  // Stars, one is left at the end. The second call finds nothing prepared and returns false.
  int32_t id = 0;
  EXPECT_TRUE(prepare.SubPrePareBall(id));
  EXPECT_EQ(id, static_cast<int32_t>(ItemType::Star));
  EXPECT_FALSE(prepare.SubPrePareBall(id));
  EXPECT_EQ(JUserDataMgr::Instance().GetPropCount(static_cast<int32_t>(ItemType::Star)), 1);
}

TEST_F(HubTest, TreePositionsKeepSlotsAndCountsAlignedPastUnreadableCells) {
  using Row = TXTData::TTreeLevelPos;
  auto row = [](int32_t id, std::string first, std::string other) {
    auto r = std::make_shared<Row>();
    r->ID = id;
    r->FirstLevelPos = std::move(first);
    r->OtherLevelPos = std::move(other);
    return Utils::Tables::RowPtr<Row>(r);
  };
  int calls = 0;
  TreeLevelPosMgr& mgr = TreeLevelPosMgr::Instance();
  mgr.ReadyData([&] { ++calls; });
  // Unreadable cells between good rows: every later button keeps its own position.
  mgr.CurrentLevel({row(1, "-100,200", "10.5,-3"), row(2, "x,y", "1,2,3"), row(3, "0, 5", "7,8"), row(4, "", "1,"),
                    row(5, "", " 9 , -9 ")});
  // The first column keeps rows 1 and 3, since "x,y" is unreadable and two cells are empty; the
  // other column keeps rows 1, 3 and 5. MaxCount is the larger count, 3.
  ASSERT_EQ(mgr.FirstLevelCount, 2);
  ASSERT_EQ(mgr.OtherLevelCount, 3);
  EXPECT_EQ(mgr.MaxCount, 3);
  ASSERT_EQ(mgr.FirstLevelPos.size(), 2u);
  ASSERT_EQ(mgr.OtherLevelPos.size(), 3u);
  EXPECT_EQ(mgr.FirstLevelPos[1], (tt::Vector2{0, 5}));
  EXPECT_EQ(mgr.OtherLevelPos[0], (tt::Vector2{10.5f, -3}));
  EXPECT_EQ(mgr.OtherLevelPos[1], (tt::Vector2{7, 8}));
  EXPECT_EQ(mgr.OtherLevelPos[2], (tt::Vector2{9, -9}));
  EXPECT_EQ(calls, 1);
  for (const char* bad : {"not \"x,y\": x,y", "not \"x,y\": 1,2,3", "not \"x,y\": 1,"}) EXPECT_TRUE(log.Contains(bad)) << bad;
  mgr.CurrentLevel({});
  EXPECT_EQ(calls, 1);  // the action ran once and was dropped
  EXPECT_EQ(mgr.FirstLevelCount, 0);
}

TEST_F(HubTest, AccessorsAreNullUntilTheHubIsBuilt) {
  const GameLogic& hub = GameLogic::Instance();
  EXPECT_EQ(hub.GetBallLogic(), nullptr);
  EXPECT_EQ(hub.GetLevelLogic(), nullptr);
  EXPECT_FALSE(hub.Inited());
}

namespace {
// The bonus needs a level above finalyBallLevel: with 30, level 30 spends nothing and level 31
// spends its 4 steps.
struct BonusCase {
  int32_t finalyBallLevel, levelId, steps;
  int32_t spentSteps;  // steps turned into falling balls
};
}  // namespace

TEST_F(HubTest, EndOfWinBonusSpendsEveryLeftStepEvery300Ms) {
  for (BonusCase c : {BonusCase{30, 12, 4, 0}, BonusCase{30, 30, 4, 0}, BonusCase{30, 31, 4, 4}, BonusCase{0, 5, 0, 0}}) {
    auto row = std::make_shared<TXTData::TSystem>();
    row->FinalyBallLevel = c.finalyBallLevel;
    SystemDataMgr::Instance().OnRowRead(row);
    game::test::StandInContext stand;
    LevelContext context;
    stand.FillRest(context);
    stand.levelId = c.levelId;
    stand.steps = c.steps;
    EnergyLogic energy(context);
    EXPECT_TRUE(energy.CheckStability());
    energy.GameWinWithStep();
    EXPECT_FALSE(energy.CheckStability());  // the board is not at rest while the bonus runs
    int spent = 0, ticks = 0;
    std::vector<int> spentAt;
    // Ticks of 25 ms drive the bonus until GameWin() turns false; the cap of 1000 keeps an endless
    // bonus from hanging the test.
    while (energy.GameWin() && ticks < 1000) {
      const int before = stand.steps;
      energy.CreateEndStepEnergy(25);
      ++ticks;
      // Up to the threshold level the steps also end at 0, but not as falling balls, so those
      // cases are kept out of the count.
      if (stand.steps < before && c.spentSteps > 0) {
        ++spent;
        spentAt.push_back(ticks * 25);
      }
    }
    EXPECT_FALSE(energy.GameWin()) << c.levelId;
    EXPECT_TRUE(energy.CheckStability());
    EXPECT_EQ(stand.steps, 0) << c.levelId;
    EXPECT_EQ(spent, c.spentSteps) << c.levelId;
    EXPECT_EQ(stand.rolls.size(), static_cast<size_t>(c.spentSteps)) << "the counter rolls for each spent step";
    // 300 ms is 12 ticks, so the four steps go at 300, 600, 900 and 1200 ms.
    for (size_t i = 0; i < spentAt.size(); ++i) EXPECT_EQ(spentAt[i], 300 * static_cast<int>(i + 1)) << i;
  }
}

}  // namespace game
