/*
 * Exercises the scrolling level map: how levels are numbered into segments, how three tree
 * segments are reused while the content scrolls, and what the buttons show, play and animate. The
 * fixture loads the position and level data, and its Open writes the saved level, opens the view
 * and waits until the first refresh is over; `ctrl` and `map` are set by that call. ScrollTo then
 * places the content and gives the map two frames to react. Progress, stars and positions live in
 * shared singletons that the tests write directly. The last fixture draws the same map with the
 * real renderer and reads pixels back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "Frame/messages/MessageCtrl.h"
#include "Frame/store/JLevelDataMgr.h"
#include "Frame/store/JPropsDataMgr.h"
#include "engine/core/Screen.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "game/hub/TreeLevelPosMgr.h"
#include "game/rules/LevelDataMgr.h"
#include "game/views/LevelView.h"
#include "game/views/MainView.h"
#include "game/views/ViewKit.h"
#include "game/views/tests/ViewsFixture.h"

namespace game {

namespace views_test {
namespace {

// With ten levels everywhere, level 20 is the last of segment 1, so its bound is 1, while 19 in
// the same segment is bounded by 0. Level 1 has no segment below it and stays at 0. LevelOf goes
// the other way with a zero-based index: segment 19, index 9 is 19 * 10 + 9 + 1 = 200.
TEST(LevelMapNumbers, SegmentsAndRecyclingBoundsFollowTheTable) {
  TreeLevelPosMgr pos;
  pos.FirstLevelCount = 10;
  pos.OtherLevelCount = 10;
  struct Case {
    int32_t level, segment, bound;
  };
  // The last level of a segment bounds recycling at its own segment, any other
  // level one below its segment.
  for (Case c : {Case{1, 0, 0}, Case{10, 0, 0}, Case{11, 1, 0}, Case{19, 1, 0}, Case{20, 1, 1}, Case{21, 2, 1},
                 Case{200, 19, 19}, Case{201, 20, 19}}) {
    EXPECT_EQ(pos.SegmentOf(c.level), c.segment) << c.level;
    EXPECT_EQ(pos.RecycleBound(c.level), c.bound) << c.level;
  }
  EXPECT_EQ(pos.LevelOf(0, 0), 1);
  EXPECT_EQ(pos.LevelOf(1, 0), 11);
  EXPECT_EQ(pos.LevelOf(19, 9), 200);
  pos.OtherLevelCount = 0;  // no table: everything is the foot
  EXPECT_EQ(pos.SegmentOf(50), 0);
  EXPECT_EQ(pos.RecycleBound(50), 0);
}

class LevelMapTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    TreeLevelPosMgr::Instance().ReadyData({});
    LevelDataMgr::Instance().ReadyData();
    // Readiness is polled because the data may arrive on later frames. A fatal failure in SetUp
    // makes gtest skip the test body, so no test opens a map without its tables.
    ASSERT_TRUE(RunUntil([] { return TreeLevelPosMgr::Instance().ModelReady && LevelDataMgr::Instance().ModelReady; }));
  }
  // Opens the map for a player at `saved` and waits for its first refresh.
  void Open(int32_t saved, tt::Objects args = {}) {
    JUserDataMgr::Instance().Data().Level = saved;
    UIManager<LevelViewCtrl>::OpenFrom(args);
    // An existing controller is not enough: its view can still be missing or its models unready.
    // Waiting for NeedUpdate to drop means the trees are numbered and filled before a test reads
    // them.
    ASSERT_TRUE(RunUntil([] {
      LevelViewCtrl* c = UIManager<LevelViewCtrl>::ViewCtrl();
      return c && c->_View() && c->_View()->ModelAllReady && !c->_View()->NeedUpdate;
    }));
    ctrl = UIManager<LevelViewCtrl>::ViewCtrl();
    map = ctrl->_View();
  }
  // Segment IDs in the order of m_LevelTrees, which runs from the lowest tree to the highest.
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (auto& t : map->m_LevelTrees) ids.push_back(t->ID);
    return ids;
  }
  static std::string Shown(const LevelBtn& b) { return b.m_Level ? b.m_Level->text() : ""; }
  // Scrolls the content to `y` and lets the map react.
  void ScrollTo(float y) {
    // A tween still running on the content would move it away from the y set here.
    tt::Tween::Kill(map->m_Content);
    map->SetContentY(y);
    RunFrames(2);
  }
  LevelViewCtrl* ctrl = nullptr;
  LevelView* map = nullptr;
};

// Opening at level 13 starts with its own segment 1 as the lowest tree. One scroll recycles one
// tree, so the IDs shift by one per step, and the moved tree must take new numbers: as segment 4
// it shows 41 to 50, back as segment 1 it starts at 11 again.
TEST_F(LevelMapTest, RecyclingMovesOneOfTheThreeSegmentsAndRenumbersItBothWays) {
  Open(13);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
  const LevelTree* lowest = map->m_LevelTrees[0].get();
  ScrollTo(-3600);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(map->m_LevelTrees[2].get(), lowest);  // the same object, moved to the top
  // The content is shifted by one tree height together with the recycle, which keeps the remaining
  // trees where the player sees them.
  EXPECT_NEAR(map->m_ContentY(), -3600 + LevelView::TreeHeight, 1);
  EXPECT_EQ(Shown(*lowest->m_Levels[0]), "41");
  EXPECT_EQ(Shown(*lowest->m_Levels[9]), "50");
  ScrollTo(-1000);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(map->m_LevelTrees[0].get(), lowest);
  EXPECT_EQ(Shown(*lowest->m_Levels[0]), "11");
  // The same target is a new scroll, since a recycle moves the content as well; this one brings in
  // the foot, which has its own picture.
  ScrollTo(-1000);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 1, 2}));
  const LevelTree& foot = *map->m_LevelTrees[0];
  ASSERT_TRUE(foot.m_Tree && foot.m_Tree->sprite());
  EXPECT_EQ(foot.m_Tree->sprite()->name, "Bottom");
  EXPECT_EQ(map->m_LevelTrees[1]->m_Tree->sprite()->name, "Middle");
  ScrollTo(-100);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 1, 2}));  // nothing below the foot
}

TEST_F(LevelMapTest, OpeningCentresThePlayersButtonEvenAcrossARecycle) {
  // 15 lies inside a segment, 20 and 21 on the two sides of a segment border, and 199 just below
  // the highest level, so the centring is tried with different recycling bounds.
  for (int32_t saved : {15, 20, 21, 199}) {
    SCOPED_TRACE(saved);
    Open(saved);
    RunFor(1500);
    tt::RectTransform* mine = map->GetFlyTarget(saved);
    ASSERT_NE(mine, nullptr);
    // Measured in the view's own space, where y 0 is the middle, so the result does not depend on
    // how the content was shifted by recycling.
    EXPECT_NEAR(map->_ui->InverseTransformPoint(mine->position()).y, 0, 2);
    EXPECT_EQ(map->m_Head->parent(), mine);
    UIManager<LevelViewCtrl>::CloseFrom();
    RunFrames(2);
  }
}

TEST_F(LevelMapTest, ScrollingUpEndsWithTheSegmentOfTheHighestLevel) {
  Open(13);
  // Going from segments 1 to 3 up to 17 to 19 takes 16 recycles; the other scrolls of the 40 prove
  // that the map stops there instead of adding segment 20.
  for (int i = 0; i < 40; ++i) ScrollTo(-4000);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{17, 18, 19}));
  EXPECT_EQ(Shown(*map->m_LevelTrees[2]->m_Levels[9]), "200");
  // A player at the top: the segments above 200 show no buttons.
  UIManager<LevelViewCtrl>::CloseFrom();
  Open(200);
  // Opening puts the player's segment lowest, so here 20 and 21 do stand above it, although
  // scrolling up would not load them.
  EXPECT_EQ(Ids(), (std::vector<int32_t>{19, 20, 21}));
  EXPECT_TRUE(map->m_LevelTrees[0]->m_Levels[9]->m_Rect->gameObject()->activeSelf());
  for (auto& b : map->m_LevelTrees[1]->m_Levels) EXPECT_FALSE(b->m_Rect->gameObject()->activeSelf()) << b->Level();
}

TEST_F(LevelMapTest, AShorterFootKeepsTheNumberingAndHidesItsSpareButtons) {
  Open(9);
  TreeLevelPosMgr& pos = TreeLevelPosMgr::Instance();
  // The position list and the count are shortened together, as one places the buttons and the
  // other drives the numbering. With eight levels in the foot, level 9 is no longer its ninth
  // button but the first of segment 1.
  pos.FirstLevelPos.resize(8);
  pos.FirstLevelCount = 8;
  map->Jump(9, 0);  // now the first level of segment 1
  RunFrames(2);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
  ScrollTo(-1000);
  ASSERT_EQ(map->m_LevelTrees[0]->ID, 0);
  const LevelTree& foot = *map->m_LevelTrees[0];
  // Indexes 8 and 9 have no entry in the shortened position list, so these buttons are parked far
  // outside the view.
  for (int i : {8, 9})
    EXPECT_EQ(foot.m_Levels[static_cast<size_t>(i)]->m_Rect->anchoredPosition(), (tt::Vector2{-5000, -5000}));
  EXPECT_EQ(Shown(*map->m_LevelTrees[1]->m_Levels[0]), "9");
  EXPECT_EQ(map->GetFlyTarget(9), map->m_LevelTrees[1]->m_Levels[0]->m_Rect.get())
      << "not the spare button of the foot";
}

TEST_F(LevelMapTest, ButtonsShowPassedStarsTheCurrentLevelLocksAndHints) {
  JLevelDataMgr::Instance().SetOrAddLevel(2, 3);
  JLevelDataMgr::Instance().SetOrAddLevel(3, 1);
  JPropsDataMgr::Instance().AddProp(90006);  // the rocket guide (level 8) was seen
  Open(4);
  const LevelTree& foot = *map->m_LevelTrees[0];
  ASSERT_EQ(foot.ID, 0);
  // The foot is segment 0, so level n sits at index n - 1.
  auto btn = [&](int n) -> const LevelBtn& { return *foot.m_Levels[static_cast<size_t>(n - 1)]; };
  struct Case {
    int level;
    bool passed;
    int stars;
    const char* picture;  // of a current or locked level
    bool hint;
  };
  // Level 4 is the saved one, so 2 and 3 are passed and show their stars, and 5 and up are locked.
  // Level 5 announces something new with a hint; level 8 would too, but its guide was marked as
  // seen above.
  for (Case c : {Case{2, true, 3, "", false}, Case{3, true, 1, "", false}, Case{4, false, 0, "hua", false},
                 Case{5, false, 0, "guo", true}, Case{6, false, 0, "guo", false}, Case{8, false, 0, "guo", false}}) {
    SCOPED_TRACE(c.level);
    const LevelBtn& b = btn(c.level);
    EXPECT_EQ(Shown(b), std::to_string(c.level));
    EXPECT_EQ(b.m_Hua->activeSelf(), c.passed);
    EXPECT_EQ(b.m_Guo->enabled(), !c.passed);
    if (c.passed)
      EXPECT_EQ(b.ShownStars(), c.stars);
    else
      EXPECT_EQ(b.m_Guo->sprite()->name, c.picture);
    EXPECT_EQ(b.Tips->enabled(), c.hint);
  }
  EXPECT_EQ(btn(5).TipsContent->sprite()->name, "level_icon_2");
  // The marker sits on the player's button.
  EXPECT_EQ(map->m_Head->parent(), btn(4).m_Rect.get());
  // Levels the content has no rows for yet are locked and quiet.
  ScrollTo(-4000);
  // Each scroll recycles one tree: 0, 1, 2 becomes 1, 2, 3 and then 2, 3, 4, so the top tree now
  // starts at level 41.
  ScrollTo(-4000);
  EXPECT_EQ(map->m_LevelTrees[2]->ID, 4);
  EXPECT_EQ(map->m_LevelTrees[2]->m_Levels[0]->m_Guo->sprite()->name, "guo");
  EXPECT_TRUE(ErrorLines().empty()) << ErrorLines().front();
}

TEST_F(LevelMapTest, TappingPlaysAnUnlockedLevelWithContentAndNothingElse) {
  Open(13);
  MessageSpy spy({MainMes::PlayGame});
  struct Case {
    int level;
    bool plays;
  };
  // With 13 saved, an earlier level and the current one play, the next one is locked, and 201 lies
  // past both the progress and the content. The message is sent directly, so the handler is tested
  // without a touch.
  for (Case c : {Case{12, true}, Case{13, true}, Case{14, false}, Case{201, false}}) {
    SCOPED_TRACE(c.level);
    // Cleared before each case, so that a refused tap is seen as 0 and not as the level of the
    // case before.
    level->m_LevelID = 0;
    MessageSend::Send(LevelViewMes::ClickLevel, {tt::Box(c.level)});
    EXPECT_EQ(spy.Count(MainMes::PlayGame), c.plays ? 1 : 0);
    EXPECT_EQ(level->m_LevelID, c.plays ? c.level : 0);
    spy.seen.clear();
  }
  EXPECT_TRUE(log.Contains("当前关卡未解锁"));
  // Saved progress past the content (201 once level 200 is won): that button plays nothing.
  JUserDataMgr::Instance().Data().Level = 201;
  MessageSend::Send(LevelViewMes::ClickLevel, {tt::Box(201)});
  EXPECT_EQ(spy.Count(MainMes::PlayGame), 0);
}

TEST_F(LevelMapTest, TheTappedButtonPostsItsOwnLevel) {
  Open(4);
  MessageSpy spy({LevelViewMes::ClickLevel});
  // The opening animations are stopped so that the button stays where it is between measuring it
  // and tapping it.
  tt::Tween::KillAll();
  const LevelBtn& three = *map->m_LevelTrees[0]->m_Levels[2];
  tt::Vector3 c[4];
  three.m_Rect->GetWorldCorners(c);
  // Corners 0 and 2 are diagonal opposites, so half their sum is the centre of the button.
  input.Tap(tt::RectTransformUtility::WorldToScreenPoint(nullptr, (c[0] + c[2]) * 0.5f));
  RunFrames(3);
  EXPECT_EQ(spy.Count(LevelViewMes::ClickLevel), 1);
  EXPECT_EQ(level->m_LevelID, 3);
}

// The stars just won fly to their level's button; `stars` is clamped to 0..3.
TEST_F(LevelMapTest, StarsFlyInToTheirButtonAndDraggingReturnsAfterTheLast) {
  struct Case {
    int stars, flown;
  };
  // The arguments of Open are the stars won and then their level. Five stars are clamped, so three
  // fly; none won means no flight and no ban on dragging.
  for (Case c : {Case{0, 0}, Case{2, 2}, Case{5, 3}}) {
    SCOPED_TRACE(c.stars);
    JLevelDataMgr::Instance().SetOrAddLevel(3, std::min(c.stars, 3));
    Open(4, {c.stars, 3});
    const LevelBtn& won = *map->m_LevelTrees[0]->m_Levels[2];
    RunFrames(3);
    if (c.flown == 0) {
      EXPECT_FALSE(map->Flying());
      EXPECT_FALSE(map->m_ScrollView->BanDrag());
    } else {
      EXPECT_TRUE(map->m_ScrollView->BanDrag());
      EXPECT_EQ(won.ShownStars(), 0) << "the stars are on their way";
      int active = 0;
      for (auto* s : map->m_FlyStar) active += s->gameObject()->activeSelf();
      EXPECT_EQ(active, c.flown);
    }
    // Allows for the opening, a pause, 300 ms per star and some slack: 2500 ms for two stars, 1900
    // ms for none.
    RunFor(1500 + 200 + 300 * c.flown + 200);
    EXPECT_FALSE(map->m_ScrollView->BanDrag());
    EXPECT_EQ(won.ShownStars(), std::min(c.stars, 3));
    UIManager<LevelViewCtrl>::CloseFrom();
    RunFrames(2);
  }
}

TEST_F(LevelMapTest, WithoutItsButtonOnTheMapNoStarFliesAndTheMapStaysDraggable) {
  // Level 25 opens with segments 2 to 4, while level 2 belongs to segment 0. Without a target the
  // flight must not start, or the drag ban would have no last star to lift it.
  Open(25, {3, 2});  // level 2 is far below the loaded segments
  RunFor(500);
  EXPECT_FALSE(map->Flying());
  EXPECT_FALSE(map->m_ScrollView->BanDrag());
  for (auto* s : map->m_FlyStar) EXPECT_FALSE(s->gameObject()->activeSelf());
}

// The map as drawn by the renderer (under a display only; the frame is kept in
// the temp folder for a look): a tree, not flat tiles, with the button kinds in
// their own colours.
class LevelMapPictureTest : public LevelMapTest {
 protected:
  void SetUp() override {
    LevelMapTest::SetUp();
    tt::WindowOptions o;
    o.hidden = true;
    o.targetFps = 0;
    // GTEST_SKIP returns from SetUp and the test body does not run, so the renderer is started
    // only once there is a window.
    if (!tt::Platform::Open(o)) GTEST_SKIP() << "no display (run under xvfb-run)";
    if (!tt::Render::Start()) GTEST_SKIP() << "no usable OpenGL";
    views::PreloadViewAtlases();  // as the boot does, before the first view
  }
  // The colour drawn at `offset` (canvas units) from the centre of `btn`.
  tt::Color At(const LevelBtn& btn, tt::Vector2 offset) const {
    const tt::Vector3 w = btn.m_Rect->position() + tt::Vector3{offset.x, offset.y, 0} * btn.m_Rect->lossyScale().x;
    const tt::Vector2 p = tt::RectTransformUtility::WorldToScreenPoint(nullptr, w);
    // The screen counts from the bottom, the rows from the top.
    const int x = static_cast<int>(p.x / tt::Screen::width * static_cast<float>(width));
    // A point a quarter of the way up the screen lands three quarters down the rows. Dividing by
    // the screen size first lets the picture have another size than the screen.
    const int y = static_cast<int>((1 - p.y / tt::Screen::height) * static_cast<float>(height));
    const uint8_t* px = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {px[0] / 255.f, px[1] / 255.f, px[2] / 255.f, 1};
  }
  // Filled by ReadPixels with four bytes per pixel, row after row; At needs it and the size below
  // to be set first.
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
};

TEST_F(LevelMapPictureTest, TheTreeAndItsButtonsAreDrawn) {
  JLevelDataMgr::Instance().SetOrAddLevel(3, 2);
  Open(4);
  RunFor(1500);
  const auto path = (std::filesystem::temp_directory_path() / "tt_level_map.png").string();
  ASSERT_TRUE(tt::Render::SaveScreenshot(path));
  ASSERT_TRUE(tt::Render::ReadPixels(rgba, width, height));
  std::set<uint32_t> colours;
  // Samples every seventh pixel and keeps five bits per channel, so near shades count as one
  // colour: 200 and 207 both become 25.
  for (size_t i = 0; i + 2 < rgba.size(); i += 4 * 7)
    colours.insert(uint32_t(rgba[i] >> 3) << 10 | uint32_t(rgba[i + 1] >> 3) << 5 | (rgba[i + 2] >> 3));
  EXPECT_GT(colours.size(), 60u) << "a drawn tree, not a cleared screen";
  const LevelTree& foot = *map->m_LevelTrees[0];
  // Levels 3, 4 and 6 stand for passed, current and locked; the offsets pick a spot inside each
  // picture, away from the number.
  const tt::Color passed = At(*foot.m_Levels[2], {-45, 35});   // a petal of the flower
  const tt::Color current = At(*foot.m_Levels[3], {30, -35});  // the golden fruit
  const tt::Color locked = At(*foot.m_Levels[5], {-30, 30});   // a grey fruit
  EXPECT_TRUE(passed.r > 0.8f && passed.g < 0.75f && passed.b > 0.5f) << passed.r << " " << passed.g << " " << passed.b;
  EXPECT_TRUE(current.r > 0.85f && current.g > 0.5f && current.b < 0.5f)
      << current.r << " " << current.g << " " << current.b;
  EXPECT_TRUE(std::abs(locked.r - locked.b) < 0.15f && locked.r > 0.45f && locked.r < 0.95f)
      << locked.r << " " << locked.g << " " << locked.b;
}

}  // namespace
}  // namespace views_test

}  // namespace game
