/*
 * Checks the guide panels by opening them on chosen levels and following their timed steps with
 * simulated frames. The fixture first waits for the level data, then Open() sets the level number
 * before opening the panel, because the panel picks its content from that number. Feature levels
 * go straight to a card with a demonstration, while level 5 starts with an unlock step that also
 * changes the live HUD. Buttons stay disabled during entrances, so the tests run time forward
 * before tapping.
 */
#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "game/rules/LevelDataMgr.h"
#include "game/views/GameRunView.h"
#include "game/views/GuideView.h"
#include "game/views/PanelLinks.h"
#include "game/views/ViewKit.h"
#include "game/views/tests/ViewsFixture.h"

namespace game {

namespace views_test {
namespace {

class GuidePanelTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    LevelDataMgr::Instance().ReadyData();
    // The data loads over several frames, and a timeout here ends the setup before a guide can be
    // opened without it.
    ASSERT_TRUE(RunUntil([] { return LevelDataMgr::Instance().ModelReady; }));
  }
  // Opens the guide panel in `levelId` and waits for its view.
  GuideView* Open(int32_t levelId) {
    level->m_LevelID = levelId;
    UIManager<GuideViewCtrl>::OpenFrom();
    RunFrames(2);
    ctrl = UIManager<GuideViewCtrl>::ViewCtrl();
    // Gives null when the controller or its view is not ready, so callers must check the result
    // before using it.
    return ctrl && ctrl->ModelReady() ? ctrl->_View() : nullptr;
  }
  // Looks at the object's own active flag and not at its parents'. A null transform counts as not
  // shown.
  static bool Shown(tt::Transform* t) { return t && t->gameObject()->activeSelf(); }
  GuideViewCtrl* ctrl = nullptr;
};

TEST_F(GuidePanelTest, EachFeatureLevelShowsItsCardAndDemonstration) {
  struct Case {
    int32_t level;
    const char* title;
    const char* text;
    int demonstration;  // -1: nothing shown
  };
  // Level 3 has no feature to introduce, so its -1 expects a hidden card and skips the remaining
  // checks. For level 8 the card must name the rocket, and after its entrance only demonstration 1
  // of the list may be active.
  for (Case c :
       {Case{8, "火箭", "火箭会飞起来并找到一个障碍去摧毁!", 1}, Case{11, "星星", "星星可以升级周围的所有球!", 2},
        Case{14, "瓶子", "打破瓶子升级所有和瓶子里相同数字的球!", 3}, Case{3, "", "", -1}}) {
    SCOPED_TRACE(c.level);
    GuideView* v = Open(c.level);
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(Shown(v->unlockEnergy));
    EXPECT_EQ(Shown(v->message), c.demonstration >= 0);
    if (c.demonstration >= 0) {
      EXPECT_EQ(v->title->text(), c.title);
      EXPECT_EQ(v->itemInfo->text(), c.text);
      EXPECT_FALSE(v->continueBtn->interactable()) << "not before the card has arrived";
      RunFor(500);
      EXPECT_TRUE(v->continueBtn->interactable());
      for (int i = 0; i < GuideView::kDemonstrations; ++i)
        EXPECT_EQ(Shown(v->demonstrations[i]), i == c.demonstration) << i;
    }
    // Starts each level with a new panel, so no card or demonstration from the previous one can
    // satisfy the checks.
    UIManager<GuideViewCtrl>::DisposeFrom();
    RunFrames(2);
  }
}

TEST_F(GuidePanelTest, ContinueActsOnceAndDisposesThePanel) {
  GuideView* v = Open(8);
  ASSERT_NE(v, nullptr);
  Tap(v, "P_Message/Btn_Buy");
  EXPECT_NE(UIManager<GuideViewCtrl>::ViewCtrl(), nullptr) << "pressed during the entrance: nothing";
  RunFor(500);
  // Two taps in a row, the second before the panel has had time to leave. It must neither act
  // again nor log an error.
  Tap(v, "P_Message/Btn_Buy", 1);
  Tap(v, "P_Message/Btn_Buy", 1);
  RunFor(600);
  EXPECT_EQ(UIManager<GuideViewCtrl>::ViewCtrl(), nullptr);
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(ErrorLines().empty()) << ErrorLines().front();
}

TEST_F(GuidePanelTest, TheEnergyGuideUnlocksTheMeterThenExplainsIt) {
  context.panels.energyLock = views::Panels().energyLock;  // the unlock reaches the live HUD
  level->m_LevelID = 5;
  UIManager<GameRunViewCtrl>::OpenFrom({false, true});
  RunFrames(3);
  GameRunViewCtrl* hud = UIManager<GameRunViewCtrl>::ViewCtrl();
  ASSERT_TRUE(hud && hud->ModelReady());
  hud->CheckCurrentLevel();  // opens the guide: level 5 introduces the meter
  tt::Transform* lock = hud->_View()->propLockIcon[4]->transform();
  RunFrames(2);
  ctrl = UIManager<GuideViewCtrl>::ViewCtrl();
  ASSERT_NE(ctrl, nullptr);
  GuideView* v = ctrl->_View();
  EXPECT_TRUE(Shown(v->unlockEnergy));
  EXPECT_FALSE(Shown(v->message));
  EXPECT_TRUE(Shown(lock));
  EXPECT_FALSE(v->unlockBtn->interactable()) << "while the dimmer fades in";
  RunFor(500);
  ASSERT_TRUE(v->unlockBtn->interactable());
  // The tap must disable the button and remove the HUD's lock at once, while the explanation waits
  // about 2 seconds: it is still hidden after 1900 ms and shown 150 ms later.
  Tap(v, "P_UnlockEnergy/Bottom/Button");
  EXPECT_FALSE(v->unlockBtn->interactable()) << "at once";
  EXPECT_FALSE(Shown(lock));
  EXPECT_TRUE(ctrl->isClick);
  RunFor(1900);
  EXPECT_FALSE(Shown(v->message));
  RunFor(150);
  EXPECT_TRUE(Shown(v->message));
  EXPECT_EQ(v->title->text(), "能量球");
  EXPECT_EQ(v->itemInfo->text(), "合并球填满它，并得到额外的帮助!");
  RunFor(600);
  EXPECT_TRUE(Shown(v->demonstrations[0]));
  // isClick stays set from the unlock tap through the wait and the card's entrance, and is cleared
  // by the time the demonstration runs.
  EXPECT_FALSE(ctrl->isClick);
}

// The guide opens while the level loads; what follows happens in play.
TEST_F(GuidePanelTest, TheEnergyExplanationAndTheGuidesLeavingAllocateNothing) {
  context.panels.energyLock = views::Panels().energyLock;
  level->m_LevelID = 5;
  UIManager<GameRunViewCtrl>::OpenFrom({false, true});
  RunFrames(3);
  GameRunViewCtrl* hud = UIManager<GameRunViewCtrl>::ViewCtrl();
  ASSERT_TRUE(hud && hud->ModelReady());
  hud->CheckCurrentLevel();
  // Makes room for tweens in advance, so that starting them later does not allocate inside the
  // measured stretch.
  tt::Tween::Reserve(64);
  // What the loading readies: room in the destroy list, the click sound loaded.
  tt::GameObject::Destroy(tt::GameObject::Create("Scrap"));
  views::ClickSound();
  RunFor(600);
  ctrl = UIManager<GuideViewCtrl>::ViewCtrl();
  ASSERT_NE(ctrl, nullptr);
  GuideView* v = ctrl->_View();
  Tap(v, "P_UnlockEnergy/Bottom/Button");
  ASSERT_TRUE(ctrl->isClick);
  bool explained = false;
  int64_t allocations = 0;
  {
    // Only allocations in this block are to count. Results are kept in plain locals and checked
    // after it, since the test macros may allocate themselves.
    tt::test::AllocationCounter counter;
    RunFor(2700);  // the explanation, its card and demonstration
    explained = Shown(v->message) && Shown(v->demonstrations[0]) && v->continueBtn->interactable();
    // Sent as a message and not tapped, which keeps the simulated touch out of the measurement.
    MessageSend::Send(GuideMes::ContinueClick);
    RunFor(700);  // the card shrinks away and the panel is disposed
    allocations = counter.count();
  }
  EXPECT_TRUE(explained);
  EXPECT_EQ(UIManager<GuideViewCtrl>::ViewCtrl(), nullptr);
  EXPECT_EQ(allocations, 0);
}

TEST_F(GuidePanelTest, TheFingerGuidePlaysItsHand) {
  UIManager<FingerGuideViewCtrl>::OpenFrom();
  RunFrames(3);
  auto* c = UIManager<FingerGuideViewCtrl>::ViewCtrl();
  ASSERT_TRUE(c && c->ModelReady());
  auto* v = c->ViewAs<FingerGuideView>();
  ASSERT_NE(v->hand, nullptr);
  EXPECT_TRUE(v->hand->GetCurrentAnimatorStateInfo().IsName("Play"));
  // The hand moves along the drop row while it shows the drag.
  const tt::Vector3 start = v->hand->transform()->localPosition();
  RunFor(1000);
  EXPECT_GT(std::abs(v->hand->transform()->localPosition().x - start.x), 50);
}

}  // namespace
}  // namespace views_test

}  // namespace game
