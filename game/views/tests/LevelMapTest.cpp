#include <gtest/gtest.h>

#include <algorithm>

#include "Frame/store/JLevelDataMgr.h"
#include "Frame/store/JPropsDataMgr.h"
#include "game/hub/TreeLevelPosMgr.h"
#include "game/rules/LevelDataMgr.h"
#include "game/views/LevelView.h"
#include "game/views/MainView.h"
#include "game/views/tests/ViewsFixture.h"

namespace game {

namespace views_test {
namespace {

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
    ASSERT_TRUE(RunUntil([] { return TreeLevelPosMgr::Instance().ModelReady && LevelDataMgr::Instance().ModelReady; }));
  }
  // Opens the map for a player at `saved` and waits for its first refresh.
  void Open(int32_t saved, tt::Objects args = {}) {
    JUserDataMgr::Instance().Data().Level = saved;
    UIManager<LevelViewCtrl>::OpenFrom(args);
    ASSERT_TRUE(RunUntil([] {
      LevelViewCtrl* c = UIManager<LevelViewCtrl>::ViewCtrl();
      return c && c->_View() && c->_View()->ModelAllReady && !c->_View()->NeedUpdate;
    }));
    ctrl = UIManager<LevelViewCtrl>::ViewCtrl();
    map = ctrl->_View();
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (auto& t : map->m_LevelTrees) ids.push_back(t->ID);
    return ids;
  }
  static std::string Shown(const LevelBtn& b) { return b.m_Level ? b.m_Level->text() : ""; }
  // Scrolls the content to `y` and lets the map react.
  void ScrollTo(float y) {
    tt::Tween::Kill(map->m_Content);
    map->SetContentY(y);
    RunFrames(2);
  }
  LevelViewCtrl* ctrl = nullptr;
  LevelView* map = nullptr;
};

TEST_F(LevelMapTest, RecyclingMovesOneOfTheThreeSegmentsAndRenumbersItBothWays) {
  Open(13);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
  const LevelTree* lowest = map->m_LevelTrees[0].get();
  ScrollTo(-3600);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(map->m_LevelTrees[2].get(), lowest);  // the same object, moved to the top
  EXPECT_NEAR(map->m_ContentY(), -3600 + LevelView::TreeHeight, 1);
  EXPECT_EQ(Shown(*lowest->m_Levels[0]), "41");
  EXPECT_EQ(Shown(*lowest->m_Levels[9]), "50");
  ScrollTo(-1000);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(map->m_LevelTrees[0].get(), lowest);
  EXPECT_EQ(Shown(*lowest->m_Levels[0]), "11");
  ScrollTo(-1000);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 1, 2}));
  const LevelTree& foot = *map->m_LevelTrees[0];
  ASSERT_TRUE(foot.m_Tree && foot.m_Tree->sprite());
  EXPECT_EQ(foot.m_Tree->sprite()->name, "Bottom");
  EXPECT_EQ(map->m_LevelTrees[1]->m_Tree->sprite()->name, "Middle");
  ScrollTo(-100);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 1, 2}));  // nothing below the foot
}

}  // namespace
}  // namespace views_test

}  // namespace game
