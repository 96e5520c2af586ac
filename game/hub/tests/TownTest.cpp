// The town: the grid rules a placement relies on, the queued building offered next
// to the town and moved by taps, confirming only where it fits, the saved town on
// the next visit, and the camera under one and two fingers.
#include <gtest/gtest.h>

#include "Frame/app/CommonRoot.h"
#include "Frame/store/JBuildDataMgr.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/input/Input.h"
#include "engine/scene/Camera.h"
#include "game/context/tests/StandInContext.h"
#include "game/hub/BuildLogic.h"
#include "game/hub/CameraLogic.h"
#include "game/hub/tests/HubFixture.h"
#include "game/link/Link.h"

namespace game {

namespace {

using Cell = std::pair<int32_t, int32_t>;

TEST(BuildGrid, ThreeByThreeAnchorsAreTriedInOrderAndNeverMixed) {
  // Block every anchor but one and see which the search picks; the mixed shifts
  // (-1, -2) and (-2, -1) never come up even when free.
  const Cell order[] = {{0, 0}, {0, -1}, {-1, 0}, {-1, -1}, {0, -2}, {-2, 0}, {-2, -2}};
  for (size_t keep = 0; keep < std::size(order); ++keep) {
    BuildGrid grid;
    grid.Create(8, 8);
    // A one-cell blocker that lies in every earlier anchor's footprint and not in
    // the kept one's: the tapped cell's far corner of each earlier try.
    Builds marker_;
    Builds* marker = &marker_;
    for (size_t k = 0; k < keep; ++k) {
      const Cell a = order[k];
      for (int32_t di = 0; di < 3; ++di)
        for (int32_t dj = 0; dj < 3; ++dj) {
          const Cell c{a.first + di, a.second + dj};
          const Cell kept = order[keep];
          const bool inKept = c.first >= kept.first && c.first < kept.first + 3 && c.second >= kept.second &&
                              c.second < kept.second + 3;
          if (!inKept) grid.Mark(c.first, c.second, {1, 1}, marker);
        }
    }
    auto found = grid.FindBuildGrid(0, 0, {3, 3});
    ASSERT_TRUE(found.has_value()) << keep;
    EXPECT_EQ(*found, order[keep]) << keep;
  }
  // Only the mixed shift (-1, -2) is free: no anchor.
  BuildGrid grid;
  grid.Create(8, 8);
  Builds blocker;
  for (int32_t i = -3; i <= 3; ++i)
    for (int32_t j = -3; j <= 3; ++j)
      if (!(i >= -1 && i <= 1 && j >= -2 && j <= 0)) grid.Mark(i, j, {1, 1}, &blocker);
  EXPECT_TRUE(grid.CanBuild(-1, -2, {3, 3}));
  EXPECT_FALSE(grid.FindBuildGrid(0, 0, {3, 3}).has_value());
}

TEST(BuildGrid, FitNeedsFreeCellsInsideTheGrid) {
  BuildGrid grid;
  grid.Create(5, 5);  // a new save: cells -4 .. 4
  EXPECT_NE(grid.TryGetGrid(-4, 4), nullptr);
  EXPECT_EQ(grid.TryGetGrid(5, 0), nullptr);
  EXPECT_EQ(grid.TryGetGrid(0, -5), nullptr);
  Builds hall;
  grid.Mark(-1, -1, {2, 2}, &hall);
  struct Case {
    Cell at;
    Footprint f;
    bool fits;
  };
  const Case cases[] = {
      {{1, 1}, {2, 2}, true},    {{3, 3}, {2, 2}, true},  {{4, 4}, {2, 2}, false},  // leaves the grid
      {{0, 0}, {1, 1}, false},                                                      // on the town hall
      {{-2, -2}, {2, 2}, false}, {{1, -1}, {1, 2}, true}, {{2, 2}, {0, 0}, false},  // no footprint
  };
  for (const Case& c : cases)
    EXPECT_EQ(grid.CanBuild(c.at.first, c.at.second, c.f), c.fits) << c.at.first << "," << c.at.second;
  // The ring of the 2x2 hall: its eight edge neighbours, no diagonal corner.
  std::vector<Cell> ring;
  for (const Grid* g : grid.Ring(-1, -1, {2, 2})) ring.emplace_back(g->m_IndexI, g->m_IndexJ);
  EXPECT_EQ(ring, (std::vector<Cell>{{-2, -1}, {-2, 0}, {-1, -2}, {-1, 1}, {0, -2}, {0, 1}, {1, -1}, {1, 0}}));
  EXPECT_EQ(BuildGrid::CellAt({2.3f, 0, -2.5f}), (Cell{1, -1}));
}

class TownTest : public HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    LinkModules();
    CommonRoot::BuildRoot = Child(nullptr, "BuildRoot")->transform();
    CommonRoot::Pools = Child(nullptr, "Pools")->transform();
    using Items = Utils::Tables::TXTReadMgr<TXTData::TItems>;
    Items::GetData(std::string(TXTData::TItems::TableKey));
    for (int i = 0; i < 10 && !Items::Cached(std::string(TXTData::TItems::TableKey)); ++i) RunFrames(1);
    ASSERT_NE(Items::Cached(std::string(TXTData::TItems::TableKey)), nullptr);
    // The town camera: looking down at 45 degrees from -x, -z, as the town scene's.
    tt::Camera* cam = CommonRoot::MainCamera.get();
    cam->orthographic = true;
    cam->orthographicSize = 12;
    cam->transform()->setLocalPositionAndRotation({-17, 24, -17}, tt::Quaternion::Euler({45, 45, 0}));
    CameraLogic::Instance().InheritCamera(cam);
    stand.FillRest(context);
    tt::Input::Install();
  }
  void Visit() {
    town = std::make_unique<BuildLogic>(context);
    town->InitMap(false);
    Run(2);  // the models arrive
  }
  // Frames with the town ticked after each, as the hub ticks it.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      RunFrames(1);
      if (town) town->OnUpdate(0, 25);
    }
  }
  test::StandInContext stand;
  LevelContext context;
  std::unique_ptr<BuildLogic> town;
};

TEST_F(TownTest, AWonLevelsBuildingIsOfferedBesideTheTownMovedByATapAndSaved) {
  JBuildDataMgr::Instance().SetCurrentID(14001);  // a won level queued it
  Visit();
  ASSERT_EQ(town->m_Builds.size(), 1u);  // the town hall of a new save
  EXPECT_EQ(town->m_Grids.HorCount(), 5);
  town->ShowCreate();
  ASSERT_TRUE(town->Placing());
  EXPECT_EQ(stand.buildViewOpened, 1);
  EXPECT_EQ(stand.mainClosed, 1);
  EXPECT_EQ(town->m_CurrentID, 14001);
  EXPECT_EQ(town->m_CanBuildGrids.size(), 8u);
  EXPECT_EQ(town->m_PlusBilds.size(), 8u);
  // The first candidate that fits: the ring's first cell.
  EXPECT_EQ((Cell{town->m_CurrentI, town->m_CurrentJ}), (Cell{-2, -1}));
  // A tap far from any candidate leaves it; one on the cell at (1, 0) moves it there.
  EXPECT_FALSE(town->TapGround({9, 0, 9}));
  EXPECT_TRUE(town->TapGround(town->TryGetGrid(1, 0)->m_Center + tt::Vector3{0.5f, 0, 0.3f}));
  EXPECT_EQ((Cell{town->m_CurrentI, town->m_CurrentJ}), (Cell{1, 0}));
  Run(30);  // the move
  ASSERT_TRUE(town->m_BuildPreview && town->m_BuildPreview->transform());
  const tt::Vector3 at = BuildGrid::StandPoint(1, 0, {1, 1});
  EXPECT_LT(tt::Vector3::Distance(town->m_CurrentBuilds->transform()->position(), at), 1e-3f);
  EXPECT_LT(tt::Vector3::Distance(town->m_BuildPreview->transform()->position(), at), 1e-3f) << "the ghost under it";
  EXPECT_NEAR(town->m_BuildPreview->transform()->localScale().x, 1.8f, 1e-4f) << "the ghost covers its footprint";
  // A second offer in the same visit (a chest's reward taken over the panel) does
  // nothing: above all, the main screen stays away from the build panel.
  const size_t mainOpens = stand.mainOpened.size();
  town->ShowCreate();
  EXPECT_EQ(stand.buildViewOpened, 1);
  EXPECT_EQ(stand.mainOpened.size(), mainOpens);
  EXPECT_EQ(stand.mainClosed, 1);

  ASSERT_TRUE(town->AddNowBuild());
  EXPECT_FALSE(town->Placing());
  EXPECT_TRUE(town->TryGetGrid(1, 0)->HasBuild);
  EXPECT_TRUE(town->m_PlusBilds.empty());
  EXPECT_EQ(stand.buildViewClosed, 1);
  ASSERT_FALSE(stand.effects.empty());
  EXPECT_EQ(stand.effects.back().type, EffectType::vfx_GenerateBuilding);
  JBuildDataMgr& store = JBuildDataMgr::Instance();
  EXPECT_TRUE(store.ISDone());
  ASSERT_EQ(store.GetAllBuild().size(), 2u);
  EXPECT_EQ(store.GetAllBuild().back().ID, 14001);

  // The next visit stands it where it was placed, and offers nothing.
  town->ClosBuildLogic();
  EXPECT_TRUE(town->m_Builds.empty());
  town->InitMap(false);
  ASSERT_EQ(town->m_Builds.size(), 2u);
  EXPECT_EQ((Cell{town->m_Builds[1]->m_I, town->m_Builds[1]->m_J}), (Cell{1, 0}));
  EXPECT_TRUE(town->TryGetGrid(1, 0)->HasBuild);
  stand.playEnabled = false;  // a starred win's stars switched it off
  town->ShowCreate();
  EXPECT_FALSE(town->Placing());
  EXPECT_TRUE(stand.playEnabled) << "nothing to place: play works again";
}

TEST_F(TownTest, ABuildingThatDoesNotFitWaitsForAFreeCell) {
  JBuildDataMgr& store = JBuildDataMgr::Instance();
  store.Data().m_BuildData = {{14900, -1, -1}, {14001, 40, 0}};  // the grid grows to hold (40, 0)
  store.SetCurrentID(14004);
  Visit();
  EXPECT_EQ(town->m_Grids.HorCount(), 44);
  EXPECT_EQ(town->m_Builds.size(), 2u);
  town->ShowCreate();
  ASSERT_TRUE(town->Placing());
  ASSERT_TRUE(town->CanConfirm());
  // Put it over the hall by hand, as a start with no fitting cell leaves it.
  town->m_CurrentI = -1;
  town->m_CurrentJ = -1;
  EXPECT_FALSE(town->CanConfirm());
  EXPECT_FALSE(town->AddNowBuild());
  EXPECT_TRUE(town->Placing());
  EXPECT_EQ(store.GetAllBuild().size(), 2u) << "nothing saved";
  EXPECT_FALSE(store.ISDone());
}

TEST_F(TownTest, AQueuedIdThatIsNoBuildingIsDroppedAndPlayComesBack) {
  JBuildDataMgr& store = JBuildDataMgr::Instance();
  store.SetCurrentID(12345);  // a damaged save
  Visit();
  stand.playEnabled = false;
  town->ShowCreate();
  EXPECT_FALSE(town->Placing());
  EXPECT_EQ(stand.buildViewOpened, 0);
  EXPECT_TRUE(store.ISDone());
  EXPECT_TRUE(stand.playEnabled);
  EXPECT_TRUE(log.Contains("queued building 12345 is no building; dropped", tt::LogLevel::Error));
}

TEST_F(TownTest, AVisitStartsWithTheWholeTownInView) {
  JBuildDataMgr& store = JBuildDataMgr::Instance();
  store.Data().m_BuildData = {{14900, -1, -1}, {14001, 8, 3}, {14002, -2, 0}};
  Visit();
  tt::Camera* cam = CommonRoot::MainCamera.get();
  for (const auto& b : town->m_Builds) {
    const tt::Vector3 s = cam->WorldToScreenPoint(b->transform()->position());
    EXPECT_GT(s.x, 0) << b->m_ID;
    EXPECT_LT(s.x, 1080) << b->m_ID;
    // Between the bars at the top and the play button.
    EXPECT_GT(s.y, 1920 * 0.25f) << b->m_ID;
    EXPECT_LT(s.y, 1920 * 0.8f) << b->m_ID;
  }
}

TEST_F(TownTest, TheCycleWrapsAndALaterWinReplacesTheQueuedBuilding) {
  JBuildDataMgr& store = JBuildDataMgr::Instance();
  Visit();
  std::vector<int32_t> queued;
  for (int win = 0; win < 6; ++win) {
    town->GetFirstBuilds();
    queued.push_back(store.GetCurrentID());
  }
  EXPECT_EQ(queued, (std::vector<int32_t>{14001, 14002, 14003, 14004, 14005, 14001}));
  EXPECT_FALSE(store.ISDone());
  EXPECT_EQ(store.GetAllBuild().size(), 1u) << "only the last queued one waits";
  for (int win = 0; win < 13; ++win) town->GetSecondBuilds();
  EXPECT_EQ(store.GetCurrentID(), 14100) << "the second series wraps after 12";
}

TEST_F(TownTest, OneFingerDragsTheCameraTwoFingersZoomAndOppositeFingersDoNotPan) {
  Visit();
  tt::Transform* cam = CommonRoot::MainCamera->transform();
  tt::ScriptedInput input;
  const tt::Vector3 start = cam->localPosition();
  input.Drag({540, 900}, {740, 900}, 6);
  Run(10);
  const tt::Vector3 dragged = cam->localPosition();
  EXPECT_GT(tt::Vector3::Distance(dragged, start), 0.5f) << "a drag pans";
  EXPECT_NEAR(dragged.y, start.y, 1e-4f);

  // Opposite fingers: a zoom out and no pan.
  const float size = CommonRoot::MainCamera->orthographicSize;
  input.Pinch({540, 900}, 400, 100, 8);
  Run(12);
  EXPECT_GT(CommonRoot::MainCamera->orthographicSize, size);
  EXPECT_LT(tt::Vector3::Distance(cam->localPosition(), dragged), 0.05f);

  // Both fingers the same way: a pan.
  const tt::Vector3 before = cam->localPosition();
  input.TwoFingerDrag({540, 900}, {540, 1200}, 200, 8);
  Run(12);
  EXPECT_GT(tt::Vector3::Distance(cam->localPosition(), before), 0.5f);

  // Touch control off (a panel over the town): the camera stays.
  town->SetControlBuild(false);
  const tt::Vector3 held = cam->localPosition();
  input.Drag({540, 900}, {200, 600}, 6);
  Run(10);
  EXPECT_EQ(cam->localPosition(), held);
}

}  // namespace

}  // namespace game
