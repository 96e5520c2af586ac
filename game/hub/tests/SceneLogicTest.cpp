/*
 * Tests the board's step counter and the tutorial's rising stages. The counter is a pair of texts
 * that trade places: a drop lowers stand.steps, StartCutStep begins a roll, and OnUpdate moves it
 * on by its second argument in milliseconds until Move turns false. SceneInit has to run after the
 * board top exists, because it binds the texts there. The tutorial tests add three doors under a
 * common parent and let RunFor pass the time, as OpenLock plays its stage over several seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Frame/assets/AddressAssetPath.h"
#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Files.h"
#include "engine/physics/Physics.h"
#include "engine/core/Log.h"
#include "game/hub/SceneLogic.h"
#include "game/context/tests/StandInContext.h"
#include "game/hub/tests/HubFixture.h"
#include "services/server/LogDataTool.h"

namespace game {

namespace {
class SceneLogicTest : public HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    stand.FillRest(context);
    stand.steps = 20;
  }
  float X(const tt::Ref<tt::Transform>& t) const { return SceneLogic::AnchoredX(t.get()); }
  std::string Shown(const tt::Ref<tt::Component>& label) const { return SceneLogic::LabelText(label.get()); }
  // A drop: the level spends a step and the counter rolls.
  void Drop(float ms = 500) {
    // The count falls before the roll starts: from 20, the right text rolls out with 20 while the
    // left brings in 19.
    stand.steps -= 1;
    scene.StartCutStep(ms);
  }

  game::test::StandInContext stand;
  LevelContext context;
  // Built before SetUp fills context, so it has to see later changes to it; it must also stay
  // declared after context, which its initializer uses.
  SceneLogic scene{context};
};
}  // namespace

TEST_F(SceneLogicTest, SceneInitBindsTheCounterAndHidesTheBackdrop) {
  tt::Transform* top = BoardTop(nullptr);
  scene.SceneInit("Scene_2");
  ASSERT_TRUE(scene.boardTop);
  EXPECT_EQ(scene.boardTop.get(), top);
  // At rest the right text holds the current count and the left one already holds the next, one
  // lower.
  EXPECT_EQ(Shown(scene.RightStepLabel), "20");
  EXPECT_EQ(Shown(scene.LeftStepLabel), "19");
  ASSERT_TRUE(scene.PropBG);
  EXPECT_FALSE(scene.PropBG->activeSelf());
  EXPECT_FALSE(scene.Move);
}

TEST_F(SceneLogicTest, SceneWithoutBoardTopWarnsOnTheBackdropSwitch) {
  scene.SceneInit("Scene_2");
  // Drops whatever SceneInit logged, so the warning found below can come only from the backdrop
  // switch.
  log.Clear();
  scene.SetPropBGState(true);
  EXPECT_TRUE(log.Contains("PropBG === null ", tt::LogLevel::Warning));
}

TEST_F(SceneLogicTest, RollEndsWithTextsSwappedAndSnapped) {
  BoardTop(nullptr);
  scene.SceneInit("Scene_2");
  tt::Transform* oldRight = scene.TextRight.get();
  Drop();
  EXPECT_EQ(Shown(scene.RightStepLabel), "20");  // the old count rolls out
  EXPECT_EQ(Shown(scene.LeftStepLabel), "19");
  // A 500 ms roll takes exactly these ten ticks of 50 ms; a slower one fails the Move check.
  for (int i = 0; i < 10 && scene.Move; ++i) scene.OnUpdate(0, 50);
  EXPECT_FALSE(scene.Move);
  // The two fields swap their transforms at the end, so the text that rolled in is now TextRight.
  EXPECT_NE(scene.TextRight.get(), oldRight);
  EXPECT_FLOAT_EQ(X(scene.TextRight), SceneLogic::m_RightEndPos);
  EXPECT_FLOAT_EQ(X(scene.TextLeft), SceneLogic::m_Start);
  EXPECT_EQ(Shown(scene.RightStepLabel), "19");  // at rest the right text shows the count
}

TEST_F(SceneLogicTest, SecondDropFinishesTheFirstRollAtOnce) {
  BoardTop(nullptr);
  scene.SceneInit("Scene_2");
  tt::Transform* first = scene.TextRight.get();
  Drop();
  for (int i = 0; i < 4; ++i) scene.OnUpdate(0, 50);  // 200 ms into the roll
  ASSERT_TRUE(scene.Move);
  Drop();
  // The first roll was snapped: the text it rolled in now rests, and rolls out next.
  EXPECT_NE(scene.TextRight.get(), first);
  EXPECT_FLOAT_EQ(X(scene.TextRight), SceneLogic::m_RightEndPos);
  EXPECT_TRUE(scene.Move);
  EXPECT_FLOAT_EQ(scene.timer, 0);
  EXPECT_EQ(Shown(scene.RightStepLabel), "19");
  EXPECT_EQ(Shown(scene.LeftStepLabel), "18");
}

TEST_F(SceneLogicTest, RollNeverDividesByAnEmptyRemainder) {
  BoardTop(nullptr);
  scene.SceneInit("Scene_2");
  struct Case {
    float rollMs, tickMs;
  };
  // The ticks overshoot the roll, match it exactly, or meet a zero or negative duration. Each roll
  // must end within one update, with both texts at their exact rest positions and no infinite or
  // NaN value from a division by the time left.
  for (Case c : {Case{500, 600}, Case{500, 500}, Case{0, 16}, Case{-5, 16}, Case{300, 1e6f}}) {
    Drop(c.rollMs);
    scene.OnUpdate(0, c.tickMs);
    EXPECT_FALSE(scene.Move) << c.rollMs << " " << c.tickMs;
    EXPECT_TRUE(std::isfinite(X(scene.TextRight))) << c.rollMs;
    EXPECT_FLOAT_EQ(X(scene.TextRight), SceneLogic::m_RightEndPos) << c.rollMs;
    EXPECT_FLOAT_EQ(X(scene.TextLeft), SceneLogic::m_Start) << c.rollMs;
  }
}

TEST_F(SceneLogicTest, EveryBoardSceneShowsOneCountInsideTheBoard) {
  if (const char* root = std::getenv("TT_ASSET_ROOT")) tt::Files::SetAssetRoot(root);
  // The component types must be linked before the scene files that use them are instantiated.
  tt::LinkRenderComponents();
  tt::LinkPhysicsComponents();
  tt::LinkAnimComponents();
  tt::LinkAssetComponents();
  auto alpha = [](const tt::Ref<tt::Component>& label) { return SceneLogic::LabelAlpha(label.get()); };
  for (const char* name : {"Scene_-1", "Scene_1", "Scene_2", "Scene_3", "Scene_4"}) {
    SCOPED_TRACE(name);
    std::string error;
    auto file = tt::Assets::GetScene(Utils::Address::AddressAssetPath::Format(
                                         Utils::Address::AddressAssetPath::ScenePathHead, std::string("Maps/") + name),
                                     error);
    ASSERT_TRUE(file) << error;
    std::vector<tt::GameObject*> roots;
    ASSERT_TRUE(file->Instantiate(roots, error)) << error;
    // The drop in the previous scene left the count at 19.
    stand.steps = 20;
    scene.SceneInit(name);
    ASSERT_TRUE(scene.RightStepLabel && scene.LeftStepLabel) << "both counter texts carry a label";
    EXPECT_EQ(Shown(scene.RightStepLabel), "20");
    EXPECT_FLOAT_EQ(alpha(scene.RightStepLabel), 1) << "the count shows";
    EXPECT_FLOAT_EQ(alpha(scene.LeftStepLabel), 0) << "the parked text does not";
    // The wall check is skipped when the label is no TextMesh or has no mesh to measure. The
    // bounds radius stands in for half the text's width.
    auto* mesh = dynamic_cast<tt::TextMesh*>(scene.RightStepLabel.get());
    if (tt::Mesh* m = mesh ? mesh->drawMesh() : nullptr) {
      EXPECT_GT(scene.TextRight->position().x - m->boundsRadius(), -4.4f) << "clear of the left wall";
    }

    Drop();
    for (int i = 0; i < 4; ++i) scene.OnUpdate(0, 50);
    ASSERT_TRUE(scene.Move);
    EXPECT_GT(alpha(scene.RightStepLabel), 0.1f) << "mid-roll the two numbers cross-fade";
    EXPECT_GT(alpha(scene.LeftStepLabel), 0.1f);
    EXPECT_LT(alpha(scene.RightStepLabel), 0.9f);
    for (int i = 0; i < 10 && scene.Move; ++i) scene.OnUpdate(0, 50);
    EXPECT_EQ(Shown(scene.RightStepLabel), "19");
    EXPECT_FLOAT_EQ(alpha(scene.RightStepLabel), 1);
    EXPECT_FLOAT_EQ(alpha(scene.LeftStepLabel), 0);
    // The old scene has to be gone before the next SceneInit looks for its board top, hence the
    // extra frame.
    for (tt::GameObject* r : roots) tt::GameObject::Destroy(r);
    RunFrames(1);
  }
}

TEST_F(SceneLogicTest, RefeshStepTextShowsTheBoughtSteps) {
  BoardTop(nullptr);
  scene.SceneInit("Scene_2");
  stand.steps = 5;
  scene.RefeshStepText();
  EXPECT_EQ(Shown(scene.RightStepLabel), "5");
  EXPECT_EQ(Shown(scene.LeftStepLabel), "4");
}

namespace {
class TutorialTest : public SceneLogicTest {
 protected:
  void SetUp() override {
    SceneLogicTest::SetUp();
    objects = Child(nullptr, "Objects")->transform();
    BoardTop(objects);
    // The doors must exist before SceneInit, which collects their animators into m_Animators.
    for (const char* name : {"Door1", "Door2", "Door3"}) Child(objects, name)->AddComponent<tt::Animator>();
    scene.SceneInit("Scene_-1");
  }
  // Adds 1 for each record with this exact command; the expected totals hold only if a test starts
  // with no such records.
  int GuideRecords() const {
    int n = 0;
    for (const auto& r : LogDataTool::GetPosDatas().Datas) n += r.cmd == "Req_GuideSatge";
    return n;
  }
  tt::Transform* objects = nullptr;
};
}  // namespace

TEST_F(TutorialTest, EachLockRaisesTheStageAndLowersTheBoardTop) {
  ASSERT_EQ(scene.m_Animators.size(), 3u);
  struct Stage {
    float objectsY, boardTopY, obstacleRootY;
  };
  // The board top is a child of objects, so its local y falls as the parent rises: 15.8 - 9.8,
  // 39.9 - 33.9 and 64 - 58 all keep it at its starting height of 6. The obstacle and effect roots
  // return to 0 at the last stage.
  const Stage stages[] = {{15.8f, -9.8f, 24.0f}, {39.9f, -33.9f, 48.4f}, {64.0f, -58.0f, 0.0f}};
  for (int i = 0; i < 3; ++i) {
    scene.OpenLock();
    RunFor(3200);  // 2 s rise, then 1 s for the board top
    EXPECT_EQ(static_cast<int>(scene.m_GuideLevel), i + 1);
    EXPECT_NEAR(objects->position().y, stages[i].objectsY, 1e-3) << i;
    EXPECT_NEAR(scene.boardTop->localPosition().y, stages[i].boardTopY, 1e-3) << i;
    EXPECT_NEAR(CommonRoot::Obstacles->position().y, stages[i].obstacleRootY, 1e-3) << i;
    EXPECT_NEAR(CommonRoot::EffectRoot3D->position().y, stages[i].obstacleRootY, 1e-3) << i;
    EXPECT_EQ(scene._index, i + 1);
  }
  EXPECT_EQ(GuideRecords(), 3);
}

TEST_F(TutorialTest, LockAfterTheLastDoorOnlyCountsTheStage) {
  for (int i = 0; i < 3; ++i) {
    scene.OpenLock();
    RunFor(3200);
  }
  const float y = objects->position().y;
  scene.OpenLock();
  RunFor(3200);
  // The fourth lock still raises the stage and sends a record, but with no door left neither
  // _index nor the objects move.
  EXPECT_EQ(scene.m_GuideLevel, SceneLogic::GuideLevel::Level4);
  EXPECT_EQ(scene._index, 3);
  EXPECT_FLOAT_EQ(objects->position().y, y);
  EXPECT_EQ(GuideRecords(), 4);
  // The stage stops at 5.
  for (int i = 0; i < 3; ++i) scene.OpenLock();
  EXPECT_EQ(scene.m_GuideLevel, SceneLogic::GuideLevel::Level5);
}

TEST_F(TutorialTest, ShowBallClearsTheInputLimitAfterTheStage) {
  stand.limitOperation = true;  // set when the lock opened
  scene.OpenLock();
  // 2500 ms falls inside the board top's move, from 2000 to 3000 ms; 700 more passes its end.
  RunFor(2500);
  EXPECT_TRUE(stand.limitOperation);  // the board top is still moving
  EXPECT_EQ(stand.ballsShown, 0);
  RunFor(700);
  EXPECT_FALSE(stand.limitOperation);
  EXPECT_EQ(stand.ballsHidden, 1);
  EXPECT_EQ(stand.ballsShown, 1);
}

}  // namespace game
