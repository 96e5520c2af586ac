#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/views/BuyViews.h"
#include "game/views/LastTenBallView.h"
#include "game/views/LevelPanels.h"
#include "game/views/OneGoalView.h"
#include "game/views/QuitView.h"
#include "game/views/tests/ViewsFixture.h"

namespace game {

namespace views_test {
namespace {

// The two banners of a level in play: their view, and the node that slides.
template <class C, class V>
tt::RectTransform* Banner() {
  C* c = UIManager<C>::ViewCtrl();
  V* v = c ? c->template ViewAs<V>() : nullptr;
  return v ? v->banner : nullptr;
}

// What a view reads: every text below its root, in order.
template <class C>
std::vector<std::string> Texts() {
  std::vector<std::string> out;
  C* c = UIManager<C>::ViewCtrl();
  if (!c || !c->View || !c->View->_ui) return out;
  std::vector<tt::Text*> texts;
  c->View->_ui->gameObject()->GetComponentsInChildren(texts, true);
  for (tt::Text* t : texts) out.push_back(t->text());
  return out;
}

class LevelPanelsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    // What the loading readies besides the panels: the tweens a level runs at once,
    // and room in the world's destroy list.
    tt::Tween::Reserve(64);
    tt::GameObject::Destroy(tt::GameObject::Create("Scrap"));
    RunFrames(1);
  }
  template <class C>
  static bool IsOpen() {
    C* c = UIManager<C>::ViewCtrl();
    return c && c->View && c->View->IsOpen();
  }
  // Opens the banner of `C`; true when it showed at once. The banner slides in,
  // holds, slides out and closes itself: `ms` later it is measured at rest.
  template <class C, class V>
  bool Play(float& restX) {
    UIManager<C>::OpenFrom();
    const bool atOnce = IsOpen<C>();
    RunFor(600);
    tt::RectTransform* b = Banner<C, V>();
    restX = b ? b->anchoredPosition().x : -1;
    RunFor(1400);
    return atOnce;
  }
};

TEST_F(LevelPanelsTest, BannersReadiedAtLoadingShowAtOnceAndReopenWithoutAllocating) {
  views::ReadyLevelPanels();
  RunFrames(3);
  // Built, arrived, and hidden: nothing shows before play asks.
  EXPECT_EQ(UIManager<OneGoalViewCtrl>::ViewCtrl()->View->m_UIState, ViewBase::UIState::Closed);
  EXPECT_EQ(UIManager<LastTenBallViewCtrl>::ViewCtrl()->View->m_UIState, ViewBase::UIState::Closed);
  EXPECT_EQ(UIManager<QuitViewCtrl>::ViewCtrl()->View->m_UIState, ViewBase::UIState::Closed);
  EXPECT_EQ(UIManager<BuyPropViewCtrl>::ViewCtrl()->View->m_UIState, ViewBase::UIState::Closed);
  const std::vector<std::string> goalTexts = Texts<OneGoalViewCtrl>();
  const std::vector<std::string> tenTexts = Texts<LastTenBallViewCtrl>();

  int64_t allocations = 0;
  float goalX[2] = {-1, -1}, tenX[2] = {-1, -1};
  bool atOnce[4] = {};
  {
    tt::test::AllocationCounter counter;
    for (int round = 0; round < 2; ++round) {
      atOnce[2 * round] = Play<OneGoalViewCtrl, OneGoalView>(goalX[round]);
      atOnce[2 * round + 1] = Play<LastTenBallViewCtrl, LastTenBallView>(tenX[round]);
    }
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  for (bool shown : atOnce) EXPECT_TRUE(shown);
  for (int round = 0; round < 2; ++round) {
    EXPECT_NEAR(goalX[round], 0, 1) << "the banner holds in the middle, round " << round;
    EXPECT_NEAR(tenX[round], 0, 1) << round;
  }
  EXPECT_FALSE(IsOpen<OneGoalViewCtrl>()) << "each closes itself after its slide";
  EXPECT_FALSE(IsOpen<LastTenBallViewCtrl>());

  // The same look as a banner built at its first opening.
  UIManager<OneGoalViewCtrl>::DisposeFrom();
  RunFrames(2);
  UIManager<OneGoalViewCtrl>::OpenFrom();
  EXPECT_FALSE(IsOpen<OneGoalViewCtrl>()) << "a cold one arrives on a later frame";
  RunFrames(1);
  ASSERT_TRUE(IsOpen<OneGoalViewCtrl>());
  EXPECT_EQ(Texts<OneGoalViewCtrl>(), goalTexts);
  EXPECT_FALSE(goalTexts.empty());
  EXPECT_FALSE(tenTexts.empty());
  EXPECT_TRUE(ErrorLines().empty()) << ErrorLines().front();
}

TEST_F(LevelPanelsTest, ReadyingAgainKeepsWhatIsBuiltAndRebuildsWhatWasDisposed) {
  views::ReadyLevelPanels();
  RunFrames(3);
  OneGoalViewCtrl* goal = UIManager<OneGoalViewCtrl>::ViewCtrl();
  tt::RectTransform* banner = Banner<OneGoalViewCtrl, OneGoalView>();
  UIManager<LastTenBallViewCtrl>::DisposeFrom();
  RunFrames(2);
  const int roots = CommonRoot::FirstUIRoot->childCount();

  views::ReadyLevelPanels();  // the next level, or a retry
  RunFrames(3);
  EXPECT_EQ(UIManager<OneGoalViewCtrl>::ViewCtrl(), goal);
  EXPECT_EQ((Banner<OneGoalViewCtrl, OneGoalView>()), banner);
  ASSERT_NE(UIManager<LastTenBallViewCtrl>::ViewCtrl(), nullptr);
  EXPECT_EQ(UIManager<LastTenBallViewCtrl>::ViewCtrl()->View->m_UIState, ViewBase::UIState::Closed);
  EXPECT_EQ(CommonRoot::FirstUIRoot->childCount(), roots + 1) << "one instance for the rebuilt banner only";
  float x = -1;
  EXPECT_TRUE((Play<LastTenBallViewCtrl, LastTenBallView>(x)));
  EXPECT_NEAR(x, 0, 1);
}

}  // namespace
}  // namespace views_test

}  // namespace game
