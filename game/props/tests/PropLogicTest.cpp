// Props on a real board: the shipped crate and ball templates, the ball, obstacle
// and prop logics ticked each frame as the playing states tick them, and the
// physics queries the props aim with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/app/IEnumeratorMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/app/Engine.h"
#include "engine/core/Files.h"
#include "game/balls/Ball.h"
#include "game/balls/BallDataMgr.h"
#include "game/balls/BallLogic.h"
#include "game/context/tests/StandInContext.h"
#include "game/hub/PropTargets.h"
#include "game/link/Link.h"
#include "game/obstacles/ObstacleLogic.h"
#include "game/props/PropLogic.h"
#include "game/props/Props.h"
#include "game/rules/HitSorceDataMgr.h"
#include "game/rules/LevelLogic.h"
#include "testkit/TestKit.h"

namespace game::test {
namespace {

constexpr int32_t kCrate = 16002;
constexpr float kFrameMs = 20;

class PropTest : public tt::test::EngineTest {
 protected:
  // Builds the roots, then the tables, then the logics, since each stage uses the one before. One
  // test also calls this by hand after TearDown to get a fresh board.
  void SetUp() override {
    EngineTest::SetUp();
    if (const char* root = std::getenv("TT_ASSET_ROOT")) tt::Files::SetAssetRoot(root);
    LinkModules();
    tt::GameObject* main = tt::GameObject::Create("MainScript");
    main->AddComponent<IEnumeratorMgr>();
    // Makes a named child of the main object, for use as one of the shared roots.
    auto root = [main](const char* name) {
      tt::GameObject* o = tt::GameObject::Create(name);
      o->transform()->SetParent(main->transform());
      return o;
    };
    CommonRoot::AudioSource = root("Audio Source");
    for (auto [slot, name] : {std::pair{&CommonRoot::Pools, "Pools"}, {&CommonRoot::Balls, "Balls"},
                              {&CommonRoot::Obstacles, "Obstacles"}, {&CommonRoot::EffectRoot3D, "EffectRoot3D"},
                              {&CommonRoot::BallNumber, "BallNumber"}, {&CommonRoot::BallTrailRender, "BallTrail"},
                              {&CommonRoot::PropRoot, "PropRoot"}})
      *slot = root(name)->transform();
    BallDataMgr::Get().ReadyBallData();
    HitSorceDataMgr::Instance().ReadyData();
    Utils::Tables::TXTReadMgr<TXTData::TObstacle>::GetData(std::string(TXTData::TObstacle::TableKey));
    RunFrames(2);

    stand = StandInContext{};
    // Assigned in place and emptied before the logics are built: PropLogic keeps a reference to
    // this object, so the slots filled further down are visible to it.
    context = LevelContext{};
    level = std::make_unique<LevelLogic>(context);
    level->m_LevelID = 5;
    level->m_Step = 30;
    level->LevelBallScale = 1;
    balls = std::make_unique<BallLogic>(context);
    obstacles = std::make_unique<ObstacleLogic>(context);
    targets = std::make_unique<PropTargets>(*balls);
    props = std::make_unique<PropLogic>(context);
    level->ProvideTo(context);
    balls->ProvideTo(context);
    obstacles->ProvideTo(context);
    props->ProvideTo(context);
    context.propTargets = targets.get();
    // Comes after the real logics and the prop targets have taken their slots.
    stand.FillRest(context);
    // Passes a fixed 20 ms to each logic per frame. Props tick last, so a strike sees what the
    // balls and obstacles did in the same frame.
    hook_ = tt::Engine::Get().AddHook(tt::Phase::Update, "prop test tick", [this] {
      balls->OnUpdate_Entitys(kFrameMs);
      obstacles->OnUpdate_Entitys(kFrameMs);
      props->OnUpdate_Entitys(kFrameMs);
    });
    JUserDataMgr& user = JUserDataMgr::Instance();
    // Two of each kind, so a test can spend one and still start another use.
    for (const PropKind& k : kPropKinds) user.AddProp(k.itemId, 2);
  }
  void TearDown() override {
    // The hook goes first because its lambda calls the logics through pointers that the next lines
    // set to null.
    tt::Engine::Get().RemoveHook(hook_);
    props.reset();
    obstacles.reset();
    balls.reset();
    level.reset();
    EngineTest::TearDown();
  }

  // Crates of `hp` at `at`, their models loaded and the level started.
  void Lay(const std::vector<tt::Vector3>& at, int32_t hp = 1) {
    std::vector<Utils::Tables::RowPtr<TXTData::TLevelPos>> rows;
    int32_t index = 1;
    for (tt::Vector3 p : at) {
      auto r = std::make_shared<TXTData::TLevelPos>();
      // Numbered from 1 in the order given; Crate(i) looks for i + 1.
      r->Index = index++;
      r->ID = kCrate;
      r->HP = hp;
      r->ObstacleType = static_cast<int32_t>(ObstacleType::WoodenCase);
      r->Pos = p;
      rows.push_back(r);
    }
    obstacles->ReadLevelPosBack(rows);
    // Allows up to 20 frames for the models; the assert stops a test whose crates never finish
    // loading.
    for (int i = 0; i < 20 && !obstacles->LoadComplete(); ++i) RunFrames(1, kFrameMs);
    ASSERT_TRUE(obstacles->LoadComplete());
    obstacles->Active();
    RunFrames(2, kFrameMs);
  }
  // Finds a crate by its layout index, so the order inside the box does not matter. Null when the
  // box no longer holds it.
  Obstacle* Crate(size_t i) {
    ObstacleBox* box = obstacles->Box(ObstacleType::WoodenCase);
    for (const auto& o : box->m_Obstacles)
      if (o->m_TLevelPos.Index == static_cast<int32_t>(i + 1)) return o.get();
    return nullptr;
  }
  // A ball of `value` resting at `at` (collider on, no gravity).
  BallLogic::BallPtr Spawn(int32_t value, tt::Vector3 at) {
    auto ball = balls->CreateABall(value);
    ball->SetMeshPosition(at);
    ball->SetFSMState(BallState::BallIdle);
    balls->AddActiveBall(ball);
    // Waits for the model, at most 5 frames, before the physics is added to it.
    for (int i = 0; i < 5 && !ball->ModelReady; ++i) RunFrames(1, kFrameMs);
    ball->AddPhysics();
    // Without gravity the ball stays where the test put it while frames run.
    ball->Setm_UseGravity(false);
    RunFrames(1, kFrameMs);
    return ball;
  }
  // Starts `type` aimed at `at` (the pointer held there).
  bool Aim(PropType type, tt::Vector3 at) {
    // False when the prop could not start, so tests can assert on the start itself.
    if (!props->CreateAProp(type)) return false;
    stand.aim = {at};
    RunFrames(2, kFrameMs);
    // Lifts the pointer. The prop keeps its last aim and selection, as nothing moves it until the
    // next aim.
    stand.aim.clear();
    return true;
  }
  // Sorted by address, because the order in which a physics query reports its hits is not part of
  // what is tested. Needs a prop in use.
  std::vector<EntityPhysic*> Selected() const {
    std::vector<EntityPhysic*> out;
    for (const auto& h : props->m_CurrentProp->m_SelectEntityPhysic) out.push_back(h.get());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::vector<EntityPhysic*> Sorted(std::vector<EntityPhysic*> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  int32_t Stock(PropType t) { return JUserDataMgr::Instance().GetPropCount(KindOf(t)->itemId); }

  StandInContext stand;
  LevelContext context;
  std::unique_ptr<LevelLogic> level;
  std::unique_ptr<BallLogic> balls;
  std::unique_ptr<ObstacleLogic> obstacles;
  std::unique_ptr<PropTargets> targets;
  std::unique_ptr<PropLogic> props;

 private:
  int hook_ = 0;
};

// Expected lists are compared whole, so a missed entity, an extra one or a duplicate each fail the
// case.
TEST_F(PropTest, EachKindSelectsWhatItsReachCoversOnceAndLightsItUp) {
  // Crates A (-3, 0), B (0, 0), C (4.2, 0), D (0, -3), E (0, 3); an 8 at (-3, -3).
  Lay({{-3, 0, 0}, {0, 0, 0}, {4.2f, 0, 0}, {0, -3, 0}, {0, 3, 0}});
  auto b8 = Spawn(8, {-3, -3, 0});
  Obstacle *A = Crate(0), *B = Crate(1), *C = Crate(2), *D = Crate(3), *E = Crate(4);
  ASSERT_TRUE(A && B && C && D && E);
  struct Case {
    const char* name;
    PropType type;
    tt::Vector3 aim;
    std::vector<EntityPhysic*> hit;
  };
  // Aims outside the board are clamped first. The hammer at x 9 lands on 4.4, within reach of C at
  // 4.2, and the drum at y -40 lands on -6.5. Gloves at y -3.2 cover -3.7 to -2.7, which takes in
  // D and the ball at -3 but not the crates at 0.
  const Case cases[] = {
      {"hammer on a crate", PropType::HammerProp, {0, 0, 0}, {B}},
      {"hammer beyond the right edge aims at the edge", PropType::HammerProp, {9, 0.2f, 0}, {C}},
      {"hammer on empty board", PropType::HammerProp, {2, -5, 0}, {}},
      {"gloves sweep the whole row", PropType::GlovesProp, {2, 0.3f, 0}, {A, B, C}},
      {"gloves on the row of the ball", PropType::GlovesProp, {-1, -3.2f, 0}, {D, b8.get()}},
      {"drum sweeps the whole column", PropType::DrumProp, {0.2f, -5, 0}, {B, D, E}},
      {"drum below the board aims at its bottom", PropType::DrumProp, {-3, -40, 0}, {A, b8.get()}},
      {"wand on the ball", PropType::MagicProp, {-3.2f, -3, 0}, {b8.get()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Aim(c.type, c.aim));
    EXPECT_EQ(Selected(), Sorted(c.hit));
    EXPECT_EQ(stand.propCheck, !c.hit.empty()) << "the hit button follows the selection";
    // Goes over all six entities, so one lit without being selected fails as well.
    for (EntityPhysic* e : {static_cast<EntityPhysic*>(A), static_cast<EntityPhysic*>(B),
                            static_cast<EntityPhysic*>(C), static_cast<EntityPhysic*>(D),
                            static_cast<EntityPhysic*>(E), static_cast<EntityPhysic*>(b8.get())})
      EXPECT_EQ(e->m_Selected, std::count(c.hit.begin(), c.hit.end(), e) == 1);
    // Only one prop can be in use, so each case closes its own before the next starts.
    props->ResetProp();
    RunFrames(1, kFrameMs);
  }
  EXPECT_EQ(Stock(PropType::HammerProp), 2) << "closing never spends a prop";
  for (EntityPhysic* e : {static_cast<EntityPhysic*>(B), static_cast<EntityPhysic*>(b8.get())})
    EXPECT_FALSE(e->m_Selected) << "closing clears every highlight";
}

TEST_F(PropTest, AMovedAimDropsTheHighlightOfWhatItLeft) {
  Lay({{-3, 0, 0}, {3, 0, 0}});
  ASSERT_TRUE(Aim(PropType::HammerProp, {-3, 0, 0}));
  EXPECT_TRUE(Crate(0)->m_Selected);
  // Moves the pointer within the same use, so the highlight has to change through Comparison and
  // not through a close.
  stand.aim = {{3, 0, 0}};
  RunFrames(2, kFrameMs);
  EXPECT_FALSE(Crate(0)->m_Selected);
  EXPECT_TRUE(Crate(1)->m_Selected);
}

TEST_F(PropTest, TheHitSpendsOnePropAndStrikesAfterTheKindsTimeThenTheUseEnds) {
  for (const PropKind& k : kPropKinds) {
    SCOPED_TRACE(PropInfo::NameOf(k.type));
    TearDown();
    SetUp();
    // With 3 HP the crate survives the strike, and its HP shows how many hits it took.
    Lay({{0, 0, 0}}, 3);
    Obstacle* crate = Crate(0);
    // The wand strikes what it cannot upgrade: the crate too.
    ASSERT_TRUE(Aim(k.type, {0, 0, 0}));
    EXPECT_TRUE(stand.propBackdrop);
    EXPECT_EQ(stand.propViews, (std::vector<int32_t>{static_cast<int32_t>(k.type)}));
    ASSERT_TRUE(props->m_PropHelp);
    // The marker and its turn come from the kind's table row, which catches a marker set up for
    // another prop.
    EXPECT_EQ(props->m_PropHelp->m_ID, k.markerId);
    EXPECT_NEAR(props->m_PropHelp->Rotation().EulerAngles().z, k.markerRotationZ, 0.01f);

    props->Attack();
    EXPECT_EQ(Stock(k.type), 1);
    EXPECT_EQ(stand.propCounts, (std::vector<int32_t>{k.itemId}));
    EXPECT_FALSE(props->m_PropHelp) << "the marker goes back at the hit";
    EXPECT_TRUE(props->m_CurrentProp->m_Active());
    // Stops three frames short of the strike. For the hammer that is 1440 of 1500 ms, and the next
    // four frames carry it to 1520.
    RunFor(k.activeMs - 3 * kFrameMs, kFrameMs);
    EXPECT_EQ(crate->m_HP, 3) << "not before the active time";
    RunFor(4 * kFrameMs, kFrameMs);
    EXPECT_EQ(crate->m_HP, 2) << "one hit, however far the prop reaches";
    // The hammer's wait began at 1500 ms and ends at 2300. This run stops at 2260, still in use,
    // and the next four frames pass the end.
    RunFor(k.waitResetMs - 3 * kFrameMs, kFrameMs);
    EXPECT_TRUE(props->InUse());
    RunFor(4 * kFrameMs, kFrameMs);
    EXPECT_FALSE(props->InUse());
    EXPECT_EQ(stand.propsEnded, 1);
    EXPECT_FALSE(stand.propBackdrop);
    EXPECT_EQ(Stock(k.type), 1);
    // The second prop in stock makes this start possible.
    EXPECT_TRUE(Aim(k.type, {0, 0, 0})) << "the next use can start";
  }
}

TEST_F(PropTest, AnObstacleOfSeveralCollidersIsHitOnce) {
  Lay({{0, 0, 0}}, 3);
  Obstacle* crate = Crate(0);
  // A second collider on the crate's body, as multi-part obstacles have.
  tt::GameObject* part = tt::GameObject::Create("Part");
  // Keeps the local pose, so the new part sits on the crate's own body and the hammer's sphere
  // meets both colliders.
  part->transform()->SetParent(crate->m_RigTran.get(), false);
  // Consider sorts by tag, so without this one the second collider would be ignored and the test
  // would prove nothing.
  part->setTag("Obstacle");
  part->setLayer(tt::Layers::Entity);
  part->AddComponent<tt::BoxCollider>()->setSize({0.6f, 0.6f, 0.6f});
  RunFrames(1, kFrameMs);
  ASSERT_TRUE(Aim(PropType::HammerProp, {0, 0, 0}));
  EXPECT_EQ(Selected().size(), 1u);
  props->Attack();
  // Past the hammer's strike at 1500 ms and before its return at 2300.
  RunFor(1600, kFrameMs);
  // Two hits would leave 1.
  EXPECT_EQ(crate->m_HP, 2);
}

TEST_F(PropTest, WhatLeftOrBrokeBeforeTheStrikeIsSkipped) {
  Lay({{0, 1, 0}}, 1);
  auto four = Spawn(4, {0, -0.1f, 0});
  auto eight = Spawn(8, {0.3f, 0.6f, 0});
  // The aim is about 0.41 from the 4 and 0.36 from the 8, both inside the radius of 0.5. The
  // crate's centre is about 0.71 away, so it is the crate's near side that the sphere meets.
  ASSERT_TRUE(Aim(PropType::MagicProp, {0.1f, 0.3f, 0}));
  ASSERT_EQ(Selected().size(), 3u);
  props->Attack();
  // Before the strike the 4 is merged away and the crate is broken by a ball.
  balls->RemoveBall(four.get());
  // The ball goes back to its pool, so the prop's handle to it no longer yields an entity.
  PoolMgr::Reset(four);
  // The crate has 1 HP and this hit breaks it, leaving a selected obstacle that no longer stands.
  Crate(0)->BeAttack(nullptr, 1);
  // Past the wand's strike at 1600 ms.
  RunFor(1700, kFrameMs);
  EXPECT_EQ(balls->BallCount(), 1) << "only the 8 changed, into one ball";
  // The 8 was still in play and doubled. A strike on the removed 4 would have shown up as an extra
  // ball in the counts.
  EXPECT_EQ(balls->GetBallBox(16)->GetAllActiveBall().size(), 1u);
  EXPECT_EQ(balls->GetBallBox(4)->GetAllActiveBall().size(), 0u) << "nothing made from the merged 4";
  EXPECT_EQ(balls->GetBallBox(8)->GetAllActiveBall().size(), 0u);
}

TEST_F(PropTest, HitAndCloseActOnlyWhileAimingAndAPropInUseBlocksTheNext) {
  Lay({{0, 0, 0}}, 3);
  ASSERT_TRUE(Aim(PropType::HammerProp, {0, 0, 0}));
  EXPECT_FALSE(props->CreateAProp(PropType::DrumProp)) << "one prop at a time";
  props->Attack();
  // The first press cleared Open, so this press and the close after it return at once.
  props->Attack();
  props->ResetProp();
  EXPECT_EQ(Stock(PropType::HammerProp), 1) << "a double tap spends one";
  EXPECT_TRUE(props->InUse()) << "close after hit gives nothing back";
  // The hammer's active time, its wait and 100 ms to spare, so the use has ended by itself.
  RunFor(1500 + 800 + 100, kFrameMs);
  EXPECT_EQ(Crate(0)->m_HP, 2);

  ASSERT_TRUE(Aim(PropType::DrumProp, {0, 0, 0}));
  props->ResetProp();
  // The first close already ended the use, so neither this one nor the press after it finds a prop
  // to act on.
  props->ResetProp();
  props->Attack();
  EXPECT_EQ(Stock(PropType::DrumProp), 2);
  // One end from the hammer's full run and one from the drum's first close.
  EXPECT_EQ(stand.propsEnded, 2);
  EXPECT_EQ(PoolMgr::Instance().Find(::PoolType::PropHelp)->ActiveCount(), 0) << "every marker back once";
}

TEST_F(PropTest, APropStartsOnlyInPlayWithStock) {
  // Each refusal below has its own cause: the game is not running, the stock is empty, or the type
  // is outside the enum.
  stand.running = false;
  EXPECT_FALSE(props->CreateAProp(PropType::HammerProp));
  stand.running = true;
  // Uses up both gloves that SetUp added.
  JUserDataMgr::Instance().UseProp(KindOf(PropType::GlovesProp)->itemId, 2);
  EXPECT_FALSE(props->CreateAProp(PropType::GlovesProp));
  EXPECT_FALSE(props->CreateAProp(static_cast<PropType>(7)));
  // A refused start must leave no trace: no panel opened and no backdrop shown.
  EXPECT_TRUE(stand.propViews.empty());
  EXPECT_FALSE(stand.propBackdrop);
}

TEST_F(PropTest, ALevelEndingWhileAimingOrStrikingLeavesThePropsReady) {
  Lay({{0, 0, 0}}, 3);
  // Both passes share one board and one stock. Only the second spends a prop, which leaves one for
  // the final aim.
  for (bool struck : {false, true}) {
    SCOPED_TRACE(struck ? "striking" : "aiming");
    ASSERT_TRUE(Aim(PropType::HammerProp, {0, 0, 0}));
    if (struck) props->Attack();
    // The count carries over from the first pass, so the check is on its growth by one.
    const int disposed = stand.propViewsDisposed;
    props->ResetAllProps();
    EXPECT_FALSE(props->InUse());
    EXPECT_FALSE(props->Open);
    EXPECT_FALSE(Crate(0)->m_Selected);
    EXPECT_EQ(stand.propViewsDisposed, disposed + 1);
    EXPECT_FALSE(stand.propBackdrop);
    EXPECT_EQ(PoolMgr::Instance().Find(::PoolType::HammerProp)->ActiveCount(), 0);
    EXPECT_EQ(PoolMgr::Instance().Find(::PoolType::PropHelp)->ActiveCount(), 0);
    // Longer than the hammer's 1500 ms, so a strike that outlived the reset would show in the
    // crate's HP.
    RunFor(2000, kFrameMs);
    EXPECT_EQ(Crate(0)->m_HP, 3) << "a prop reset before its strike hits nothing";
    EXPECT_TRUE(Aim(PropType::HammerProp, {0, 0, 0})) << "the next tap works";
    // Closes the extra use, or the next pass could not start its own.
    props->ResetProp();
  }
}

}  // namespace
}  // namespace game::test
