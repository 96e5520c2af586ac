// The end of a level: the level-complete banner, the win panel's star reveal and
// its piggy bank, and the score bar's star marks during play. The real templates,
// a stand-in game state, the null audio backend's log of what played.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Time.h"
#include "game/views/GameRunView.h"
#include "game/views/LevelCompleteView.h"
#include "game/views/WinView.h"
#include "game/views/tests/ViewsFixture.h"

namespace game {

namespace views_test {
namespace {

class ResultPanelsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    CommonRoot::AudioSource = tt::GameObject::Create("Audio Source");
    level->m_ThreeStarGrade = 1000;  // stars at 300, 600 and 1000 points
    UIManager<GameRunViewCtrl>::OpenFrom({false, true});
    RunFrames(3);
    hud = UIManager<GameRunViewCtrl>::ViewCtrl();
    ASSERT_TRUE(hud && hud->ModelReady());
  }
  static int Played(int32_t sound) { return tt::Audio::Null()->CountPlayed(std::to_string(sound)); }
  template <class F>
  bool RunUntil(F done, int frames = 20) {
    for (int i = 0; i < frames && !done(); ++i) RunFrames(1);
    return done();
  }
  GameRunViewCtrl* hud = nullptr;
};

TEST_F(ResultPanelsTest, ScoreBarLightsEachStarOnceWithItsSound) {
  struct Step {
    float fill;
    int lit;            // star marks shown afterwards
    int ding, fanfare;  // 30118 and 30120 played so far
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"Gradual", {{0.29f, 0, 0, 0}, {0.3f, 1, 1, 0}, {0.59f, 1, 1, 0}, {0.6f, 2, 2, 0}, {1.0f, 3, 2, 1}, {1.0f, 3, 2, 1}}},
      {"OneJump", {{1.0f, 3, 2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRunView* v = hud->_View();
    v->InitProgValue();
    tt::Audio::Null()->ClearPlayed();
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.fill);
      hud->ProgressBar(s.fill);
      RunFor(700);  // the fill tweens for 0.5 s
      int lit = 0;
      for (tt::Image* star : v->starFill) lit += star->gameObject()->activeSelf();
      EXPECT_EQ(lit, s.lit);
      EXPECT_EQ(Played(30118), s.ding);
      EXPECT_EQ(Played(30120), s.fanfare);
    }
  }
}

// The fill's steps call back into the view: a HUD that goes mid-fill takes them
// with it (no star, no sound, nothing touched after it).
TEST_F(ResultPanelsTest, TheScoreBarsFillEndsWithTheHud) {
  hud->_View()->InitProgValue();
  tt::Audio::Null()->ClearPlayed();
  hud->ProgressBar(1.0f);
  RunFrames(2);
  UIManager<GameRunViewCtrl>::DisposeFrom();
  RunFor(700);
  EXPECT_EQ(Played(30120), 0);
}

TEST_F(ResultPanelsTest, LevelCompleteOffersTheSkipOnlyWithMoreThanOneStepLeft) {
  int& bonus = stand.winBonuses;
  for (int32_t steps : {0, 1, 2, 9}) {
    SCOPED_TRACE(steps);
    bonus = 0;
    level->m_Step = steps;
    hud->SkipBtnEnable(false);
    UIManager<LevelCompleteViewCtrl>::OpenFrom();
    RunFor(2900);
    EXPECT_FALSE(hud->_View()->skipBtn->gameObject()->activeSelf()) << "not before the banner ends";
    RunFor(200);
    EXPECT_EQ(hud->_View()->skipBtn->gameObject()->activeSelf(), steps > 1);
    EXPECT_FALSE(UIManager<LevelCompleteViewCtrl>::ViewCtrl()->ModelReady()) << "the banner closed itself";
    EXPECT_EQ(bonus, 0);
    RunFor(400);
    EXPECT_EQ(bonus, 1) << "the leftover steps turn into bonus balls 0.3 s later";
  }
}

TEST_F(ResultPanelsTest, WinPanelRevealsOneStarPer300MsAfterItScaledIn) {
  for (int32_t score : {0, 300, 600, 1000}) {
    SCOPED_TRACE(score);
    UIManager<WinViewCtrl>::DisposeFrom();
    tt::Audio::Null()->ClearPlayed();
    level->m_Score = score;
    const int stars = level->GetStar();
    UIManager<WinViewCtrl>::OpenFrom();
    WinViewCtrl* win = UIManager<WinViewCtrl>::ViewCtrl();
    ASSERT_TRUE(RunUntil([win] { return win->ModelReady(); }));
    WinView* v = win->_View();
    // The dimmer takes 1 s and the panel scales in over 0.5 s; then a star per 300 ms.
    const double opened = tt::Time::time();
    std::vector<double> shown;
    for (int frame = 0; frame < 160; ++frame) {
      RunFrames(1);
      const size_t visible = std::count_if(v->stars.begin(), v->stars.end(), [](tt::Transform* s) { return s->gameObject()->activeSelf(); });
      if (visible > shown.size()) shown.push_back((tt::Time::time() - opened) * 1000);
    }
    EXPECT_FLOAT_EQ(v->Bg->localScale().x, 1);
    ASSERT_EQ(shown.size(), static_cast<size_t>(stars));
    for (int k = 0; k < stars; ++k) EXPECT_NEAR(shown[k], 1500 + 300.0 * (k + 1), 30) << "star " << k;
    EXPECT_EQ(Played(30069), stars);
    EXPECT_FALSE(win->IsPlayOver);
  }
}

TEST_F(ResultPanelsTest, WinPanelFillsThePiggyBankAndSaysWhenItIsFull) {
  struct Case {
    int32_t before, after;
    const char* text;
    bool full;
  };
  for (const Case& c : {Case{0, 100, "收集~", false}, Case{800, 900, "收集~", false}, Case{900, 1000, "充满!", true},
                        Case{1000, 1000, "充满!", true}}) {
    SCOPED_TRACE(c.before);
    UIManager<WinViewCtrl>::DisposeFrom();
    JUserDataMgr::Instance().Data().PiggyBankNum = c.before;
    UIManager<WinViewCtrl>::OpenFrom();
    RunFrames(2);
    WinView* v = UIManager<WinViewCtrl>::ViewCtrl()->_View();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(JUserDataMgr::Instance().GetPiggyBankNum(), c.after);
    EXPECT_EQ(v->pigFull->text(), c.text);
    EXPECT_EQ(v->pigNum->text(), std::to_string(c.after));
    ASSERT_NE(v->pig, nullptr);
    EXPECT_EQ(v->pig->GetBool("PigFull"), c.full);
  }
}

}  // namespace
}  // namespace views_test

}  // namespace game
